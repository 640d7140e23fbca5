// Load benchmark of kvt-lobby on loopback (run by hand): 100 host/join pairs relaying at once,
// LIST latency while 2,000 idle connections are held, and one pair's relay throughput.
// Every loop is bounded; traffic goes only to 127.0.0.0/8.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <fstream>

#include "lobby_test_util.h"

using namespace lobby_test;

namespace {

// Resident memory of a process in KiB, the unit Linux uses for VmRSS. The result is 0 when the
// status file cannot be read or has no such line.
long rss_kib(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long value = 0;
  while (f >> key) {
    if (key == "VmRSS:") {
      f >> value;
      return value;
    }
    // Drops the rest of the line, so that the next word read is again a key and not part of a
    // value.
    f.ignore(1 << 20, '\n');
  }
  return 0;
}

// Sets up one relayed pair: host on host_src, joiner on join_src. False when anything fails.
bool make_pair(server &srv, client &host, client &joiner, const std::string &host_src, const std::string &join_src,
               int tag) {
  // Each step waits for the server's answer to the one before, since the joiner needs the id from
  // the HOSTING reply and the host may say READY only after JOINED. Once the joiner has its OK,
  // both connections carry raw bytes.
  if (!host.open(host_src, srv.port()) || !joiner.open(join_src, srv.port())) return false;
  host.hello("H" + std::to_string(tag));
  joiner.hello("J" + std::to_string(tag));
  host.send_line("HOST\tbench " + std::to_string(tag) + "\t-\t-");
  auto hosting = host.line();
  if (!hosting || hosting->rfind("HOSTING\t", 0) != 0) return false;
  // "HOSTING" and its tab are 8 characters, so substr(8) is what follows them: "HOSTING\tAB" leads
  // to "JOIN\tAB\t-".
  joiner.send_line("JOIN\t" + hosting->substr(8) + "\t-");
  // A timeout becomes an empty string, which fails the prefix test like a wrong answer does.
  if (host.line(10000).value_or("").rfind("JOINED\t", 0) != 0) return false;
  host.send_line("READY");
  return joiner.line(10000) == "OK";
}

// Connecting, the hand-over and closing lie inside the timed loop, so the time is that of whole
// sessions and not of the relaying alone.
void BM_HundredPairsRelaying(benchmark::State &state) {
  raise_fd_limit();
  server srv;
  const int pairs = 100;
  const size_t each_way = size_t(state.range(0));
  const std::string data(each_way, 'x');
  // Summed over all iterations and divided by their number at the end, so 100 means that every
  // pair got its data back unchanged in both directions.
  std::atomic<long> intact{0};
  for (auto _ : state) {
    std::vector<client> hosts(pairs), joiners(pairs);
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    for (int p = 0; p < pairs; p++) {
      // The pair number is captured by value because the loop changes p while the threads run.
      threads.emplace_back([&, p] {
        // 50 host addresses and 50 joiner addresses, two connections each.
        if (!make_pair(srv, hosts[p], joiners[p], addr(0, 20, 1 + p / 2), addr(0, 21, 1 + p / 2), p)) return;
        ready++;
        // Each direction has its own sending thread while this one reads. Sending and reading in
        // turn on one thread could block for good once the socket buffers are full and nobody
        // empties them.
        std::thread w1([&] { hosts[p].send_raw(data); });
        std::thread w2([&] { joiners[p].send_raw(data); });
        auto a = joiners[p].bytes(each_way, 60000);
        auto b = hosts[p].bytes(each_way, 60000);
        w1.join();
        w2.join();
        if (a && b && *a == data && *b == data) intact++;
        // The connections are closed only after both senders have been joined, as these still use
        // them.
        hosts[p].close_now();
        joiners[p].close_now();
      });
    }
    for (auto &t : threads) t.join();
    if (ready != pairs) state.SkipWithError("a hand-over failed");
  }
  // Both directions count: with 1 MiB each way an iteration moves 100 * 2 * 1 MiB = 200 MiB.
  state.SetBytesProcessed(int64_t(state.iterations()) * pairs * 2 * int64_t(each_way));
  state.counters["pairs_intact"] = double(intact.load()) / double(state.iterations());
}
// Wall time is used because the work is done in other threads and in the server, while the timing
// thread mostly waits in join.
BENCHMARK(BM_HundredPairsRelaying)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_ListWithIdleConnections(benchmark::State &state) {
  raise_fd_limit();
  server srv;
  const int idle = int(state.range(0));
  long rss_before = rss_kib(srv.pid());
  std::vector<client> held;
  held.reserve(size_t(idle));
  for (int i = 0; i < idle; i++) {
    // Eight connections share an address and 250 addresses fill one third number: connection 1999
    // has i / 8 = 249 and gets addr(0, 30, 250), and connection 2000 would start addr(0, 31, 1).
    held.emplace_back(addr(0, 30 + i / 8 / 250, 1 + (i / 8) % 250), srv.port());
    held.back().hello("Idle");
  }
  // 100 listed games of the same build as the lister, from 13 more addresses.
  std::vector<client> hosts;
  for (int g = 0; g < 100; g++) {
    hosts.emplace_back(addr(0, 40, 1 + g / 8), srv.port());
    hosts.back().hello("Host");
    hosts.back().send_line("HOST\tgame " + std::to_string(g) + "\t-\t-");
    // Waits for the reply, so that all the games have been answered for before the first LIST.
    hosts.back().line();
  }
  // Taken after the hosts have connected, so the growth includes their 100 connections as well as
  // the idle ones.
  long rss_held = rss_kib(srv.pid());
  client lister("127.0.0.1", srv.port());
  lister.hello("Lister");
  std::vector<double> micros;
  for (auto _ : state) {
    // The latency runs from before the request is sent until the END line has been read, with each
    // line before END counted as one game.
    auto t0 = clock_type::now();
    lister.send_line("LIST");
    int games = 0;
    for (;;) {
      auto l = lister.line(5000);
      if (!l) {
        state.SkipWithError("LIST went unanswered");
        break;
      }
      if (*l == "END") break;
      games++;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(clock_type::now() - t0).count());
    if (games != 100) state.SkipWithError("wrong game count");
    if (micros.size() >= 20000) break;
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["p50_us"] = micros[micros.size() / 2];
    // The index stays in range for any non-empty sample: 1000 values give index 990, a single
    // value gives 0.
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  }
  state.counters["idle_conns"] = idle;
  state.counters["server_threads"] = srv.threads();
  state.counters["rss_MiB_idle"] = double(rss_held - rss_before) / 1024.0;
}
BENCHMARK(BM_ListWithIdleConnections)->Arg(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_OnePairThroughput(benchmark::State &state) {
  server srv;
  client host, joiner;
  // The pair is set up once, outside the timed loop, and its relay carries every iteration.
  if (!make_pair(srv, host, joiner, "127.0.0.1", "127.0.0.2", 0)) {
    state.SkipWithError("hand-over failed");
    return;
  }
  const std::string chunk(1 << 20, 'y');
  const int chunks = 64;
  for (auto _ : state) {
    // The host sends from its own thread while this one reads, so 64 MiB can pass without having
    // to fit into the buffers. Only the amount received is checked here, not the content.
    std::thread w([&] {
      for (int i = 0; i < chunks; i++) host.send_raw(chunk);
    });
    for (int i = 0; i < chunks; i++)
      if (!joiner.bytes(chunk.size(), 30000)) {
        state.SkipWithError("relay stalled");
        break;
      }
    w.join();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * chunks * int64_t(chunk.size()));
}
BENCHMARK(BM_OnePairThroughput)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
