// Crash trace: the fatal-signal line and the ring of function entries.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <string>

#include "core_a_test_util.h"
#include "native_trace.h"

// Provokes fatal signals in a child process and compares how the child ended, and what it wrote to
// stderr, with exact expectations. Entries reach the recorder through direct calls of its entry
// hook, so a test decides what the ring holds. Addresses are compared as offsets from the start of
// the executable, which makes them independent of where it was loaded. The ring belongs to the
// whole process, so a test that counts on its contents clears it first.
extern "C" char __executable_start[];

namespace {

#if defined(__SANITIZE_ADDRESS__)
// GTEST_SKIP returns from the function it stands in, so this has to expand inside the test body;
// in a helper it would leave only the helper.
#define SKIP_UNDER_ASAN() GTEST_SKIP() << "the address sanitizer owns SIGSEGV"
#else
#define SKIP_UNDER_ASAN() (void)0
#endif

void f1() {}
void f2() {}
void f3() {}

std::string hex8(void (*f)()) {
  char out[16];
  snprintf(out, sizeof out, "%08x", (unsigned)((uintptr_t)f - (uintptr_t)__executable_start));
  return out;
}

void enter(void (*f)()) { __cyg_profile_func_enter((void *)f, nullptr); }

TEST(CrashTrace, SegfaultPrintsTheRecordedEntriesNewestFirst) {
  SKIP_UNDER_ASAN();
  child_result r = run_in_child([] {
    KVT_native_trace_init();
    KVT_native_trace_clear();
    enter(f1);
    enter(f2);
    enter(f3);
    *(volatile int *)nullptr = 1;
  });
  EXPECT_TRUE(r.signalled);
  EXPECT_EQ(r.signal_or_status, SIGSEGV);
  // Each entry prints as " xxxxxxxx ", which gives two spaces between neighbours and one before
  // the line end.
  EXPECT_EQ(r.err, "native: TRACE signal 0000000b entered: " + hex8(f3) + "  " + hex8(f2) + "  " + hex8(f1) + " \n");
}

TEST(CrashTrace, SignalsSentByAProcessStillEndIt) {
  SKIP_UNDER_ASAN();
  child_result r = run_in_child([] {
    KVT_native_trace_init();
    KVT_native_trace_clear();
    raise(SIGFPE);
    fprintf(stderr, "ran on\n");
  });
  EXPECT_TRUE(r.signalled);
  EXPECT_EQ(r.signal_or_status, SIGFPE);
  EXPECT_EQ(r.err, "native: TRACE signal 00000008 entered:\n");
}

// A breakpoint instruction is a trap: returning from the handler resumes after it, so the
// program must not run on from there.
TEST(CrashTrace, BreakpointTrapEndsTheProgram) {
  SKIP_UNDER_ASAN();
  child_result r = run_in_child([] {
    KVT_native_trace_init();
    KVT_native_trace_clear();
    __asm__ volatile("int3");
    fprintf(stderr, "ran on\n");
  });
  EXPECT_TRUE(r.signalled);
  EXPECT_EQ(r.signal_or_status, SIGTRAP);
  EXPECT_EQ(r.err, "native: TRACE signal 00000005 entered:\n");
}

void own_segv_handler(int) { abort(); }

TEST(CrashTrace, PreviousHandlerRunsAndASecondSignalPrintsNothing) {
  SKIP_UNDER_ASAN();
  child_result r = run_in_child([] {
    // Must be installed before the init so that it counts as the previous handler. Its abort
    // raises a second signal, which ends the child without a second trace line.
    signal(SIGSEGV, own_segv_handler);
    KVT_native_trace_init();
    KVT_native_trace_clear();
    enter(f1);
    *(volatile int *)nullptr = 1;
  });
  EXPECT_TRUE(r.signalled);
  EXPECT_EQ(r.signal_or_status, SIGABRT);
  EXPECT_EQ(r.err, "native: TRACE signal 0000000b entered: " + hex8(f1) + " \n");
}

TEST(CrashTrace, RingKeepsTheNewest512) {
  KVT_native_trace_clear();
  EXPECT_EQ(KVT_native_trace_entry(0), 0u);
  void (*fns[3])() = {f1, f2, f3};
  // 600 entries in 512 places overwrite the oldest 88. The entry 511 back is number 88, and 88 % 3
  // == 1 makes it f2.
  for (int i = 0; i < 600; i++) enter(fns[i % 3]);
  // Entry 599 (newest) is f3 (599 % 3 == 2); entry i back is 599 - i.
  for (unsigned i : {0u, 1u, 2u, 511u}) {
    char want[16];
    snprintf(want, sizeof want, "%08x", KVT_native_trace_entry(i));
    EXPECT_EQ(want, hex8(fns[(599 - i) % 3])) << i;
  }
  EXPECT_EQ(KVT_native_trace_entry(512), 0u);
  SKIP_UNDER_ASAN();

  // The child does not clear the ring: it prints what the loop above recorded.
  child_result r = run_in_child([] {
    KVT_native_trace_init();
    raise(SIGSEGV);
  });
  EXPECT_EQ(r.signal_or_status, SIGSEGV);
  EXPECT_EQ(count_of(r.err, "  "), 511) << r.err;  // 512 entries, each " xxxxxxxx "
  EXPECT_EQ(r.err.size(), std::string("native: TRACE signal 0000000b entered:\n").size() + 512 * 10);
  KVT_native_trace_clear();
}

}  // namespace
