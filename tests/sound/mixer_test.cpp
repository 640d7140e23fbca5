// The software mixer without a device: the mixing callback called directly, the WAV reader, and
// the play state kept from the step counter.
#include <gtest/gtest.h>

#include <cmath>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "core/ec_bytes.h"
#include "core/gdi_main.h"
#include "snd_mixer.h"
#include "sound/ec_fmod.h"
#include "sound_test_util.h"

using namespace sound_test;

namespace {

// Fixture for the tests below. Sounds made through make() belong to the fixture and are released
// in TearDown, so a test must not release them itself. A test that checks releasing calls create()
// directly and pairs it with its own FMOD__Sound__release.
class Mixer : public ::testing::Test {
 protected:
  // The shutdown comes first so that voices left by an earlier test cannot sound in this one.
  // Several tests rely on this by expecting the first play to take voice 0.
  void SetUp() override {
    snd_mixer_shutdown();
    game_tick_count = 0;
    sound_connect_mixer();  // the mixer follows game_tick_count
  }
  void TearDown() override {
    for (FMOD_SOUND *s : made) FMOD__Sound__release(s);
    snd_mixer_shutdown();
  }
  // A refused file gives null and is not recorded, so tests of bad input leave nothing behind for
  // TearDown.
  FMOD_SOUND *make(const std::vector<uint8_t> &file, uint32_t mode = snd_mode_default) {
    FMOD_SOUND *s = create(file, mode);
    if (s) made.push_back(s);
    return s;
  }
  std::vector<FMOD_SOUND *> made;
};

// Samples are scaled by 32768, so -32768 becomes exactly -1.0 while 32767 stays just below 1.0.
constexpr float q = 1.0f / 32768.0f;  // one step of 16-bit audio

TEST_F(Mixer, OneMonoVoicePlaysItsSamplesOnBothSidesThenEnds) {
  FMOD_SOUND *s = make(wav16({1000, -2000, 3000, 4000}));
  ASSERT_NE(s, nullptr);
  FMOD_CHANNEL *v = play(s);
  ASSERT_NE(v, nullptr);
  // The result is interleaved stereo: 6 frames are 12 floats, with frame n at n * 2 (left) and n *
  // 2 + 1 (right). The sound has only 4 frames, so the last two must be silence.
  std::vector<float> out = mix(6);
  const float want[] = {1000 * q, -2000 * q, 3000 * q, 4000 * q, 0, 0};
  for (int n = 0; n < 6; n++) {
    EXPECT_FLOAT_EQ(out[n * 2], want[n]) << "frame " << n;
    EXPECT_FLOAT_EQ(out[n * 2 + 1], want[n]) << "frame " << n;
  }
  EXPECT_FALSE(v->active.load()) << "the end of the data ends the voice";
  EXPECT_EQ(mix(4), std::vector<float>(8, 0.0f));
}

TEST_F(Mixer, StereoVoiceKeepsItsSides) {
  // With 2 channels the four samples make two frames, (100, -100) and (200, -200). The opposite
  // signs would show swapped or blended sides.
  FMOD_SOUND *s = make(wav16({100, -100, 200, -200}, 2));
  play(s);
  std::vector<float> out = mix(2);
  EXPECT_FLOAT_EQ(out[0], 100 * q);
  EXPECT_FLOAT_EQ(out[1], -100 * q);
  EXPECT_FLOAT_EQ(out[2], 200 * q);
  EXPECT_FLOAT_EQ(out[3], -200 * q);
}

TEST_F(Mixer, TwoVoicesAreSummedAndClampedAndVolumeScales) {
  // The three mixes below use up the four frames: 0.5 + 0.25, then 0.75 + 0.75 = 1.5 cut to 1,
  // then -1.5 cut to -1, and last 0.25 + 0.25 with the first voice at half volume, which gives
  // 0.125 + 0.25 = 0.375.
  FMOD_SOUND *a = make(wav16({16384, 24576, -24576, 8192}));
  FMOD_SOUND *b = make(wav16({8192, 24576, -24576, 8192}));
  FMOD_CHANNEL *va = play(a);
  FMOD_CHANNEL *vb = play(b);
  ASSERT_NE(va, vb);
  std::vector<float> out = mix(2);
  EXPECT_FLOAT_EQ(out[0], 0.75f);  // 0.5 + 0.25
  EXPECT_FLOAT_EQ(out[2], 1.0f) << "0.75 + 0.75 is clamped";
  out = mix(1);
  EXPECT_FLOAT_EQ(out[0], -1.0f) << "-1.5 is clamped";
  EXPECT_EQ(FMOD__ChannelControl__setVolume(va, 0.5f), FMOD_OK);
  out = mix(1);
  EXPECT_FLOAT_EQ(out[0], 0.25f * 0.5f + 0.25f);
  // A volume that is not a number (a bad factor in the sound table) is sent as silence.
  FMOD__ChannelControl__setVolume(vb, std::nanf(""));
  FMOD__ChannelControl__setPaused(va, true);
  // Both voices have used up their four frames by now, so the second is rewound and made active
  // again. Without that the mix would be silent whatever its volume. The comparison also fails if
  // a NaN gets through, since NaN equals nothing.
  snd_mixer_voices()[1].position = 0.0;
  snd_mixer_voices()[1].active.store(true);
  EXPECT_EQ(mix(2), std::vector<float>(4, 0.0f));
}

TEST_F(Mixer, LoopingSoundWrapsAndLoopCountRepeats) {
  FMOD_SOUND *looped = make(wav16({1000, 2000, 3000}), snd_mode_default | snd_mode_loop);
  play(looped);
  std::vector<float> out = mix(7);
  const float want[] = {1000, 2000, 3000, 1000, 2000, 3000, 1000};
  for (int n = 0; n < 7; n++) EXPECT_FLOAT_EQ(out[n * 2], want[n] * q) << "frame " << n;
  // This ends the looping voice, which would otherwise be added to the frames of the next part.
  snd_mixer_shutdown();

  FMOD_SOUND *once = make(wav16({1000, 2000}));
  FMOD_CHANNEL *v = play(once);
  // The count is of repeats after the first pass: 1 gives two passes, so 4 frames of sound from a
  // 2-frame file and then silence.
  EXPECT_EQ(FMOD__Channel__setLoopCount(v, 1), FMOD_OK);
  out = mix(6);
  const float twice[] = {1000, 2000, 1000, 2000, 0, 0};
  for (int n = 0; n < 6; n++) EXPECT_FLOAT_EQ(out[n * 2], twice[n] * q) << "frame " << n;
  EXPECT_FALSE(v->active.load());
}

TEST_F(Mixer, PauseHoldsThePositionAndStopSilences) {
  FMOD_SOUND *s = make(wav16({1000, 2000, 3000, 4000}));
  FMOD_CHANNEL *v = play(s);
  EXPECT_FLOAT_EQ(mix(1)[0], 1000 * q);
  FMOD__ChannelControl__setPaused(v, true);
  // The three frames mixed during the pause must not move the position: one frame was played
  // before it, so the next one heard is the second sample, 2000.
  EXPECT_EQ(mix(3), std::vector<float>(6, 0.0f));
  FMOD__ChannelControl__setPaused(v, false);
  EXPECT_FLOAT_EQ(mix(1)[0], 2000 * q) << "resumes where it paused";
  EXPECT_EQ(FMOD__ChannelControl__stop(v), FMOD_OK);
  EXPECT_EQ(mix(2), std::vector<float>(4, 0.0f));
  // Starts as true so that the false below can only have been written by the call.
  bool playing = true;
  FMOD__ChannelControl__isPlaying(v, &playing);
  EXPECT_FALSE(playing);
}

TEST_F(Mixer, A22050HzSoundIsResampledByLinearInterpolation) {
  std::vector<int16_t> ramp;
  for (int i = 0; i < 100; i++) ramp.push_back((int16_t)(i * 100));
  FMOD_SOUND *s = make(wav16(ramp, 1, 22050));
  FMOD_CHANNEL *v = play(s);
  std::vector<float> out = mix(10);
  // Source frames advanced per output frame. Output frame 3 reads position 1.378125, between
  // samples 100 and 200, and so expects 137.8125 steps of 16-bit audio.
  const double step = 22050.0 / 48000.0;
  EXPECT_EQ(step, 0.459375);
  double pos = 0.0;
  for (int n = 0; n < 10; n++, pos += step) {
    int i = (int)pos;
    float f = (float)(pos - i);
    float want = (1.0f - f) * (i * 100 * q) + f * ((i + 1) * 100 * q);
    EXPECT_FLOAT_EQ(out[n * 2], want) << "frame " << n;
  }
  // The loop adds the step once more after the tenth frame, so pos is now where the next mix would
  // start reading, about 4.59.
  EXPECT_DOUBLE_EQ(v->position, pos);
}

TEST_F(Mixer, TheLastFrameIsHeldRatherThanReadPastTheEnd) {
  // The positions read are 0, 0.5, 1, 1.5 and 2. At 1.5 there is no following frame to blend with,
  // so the last one is used for both sides of the blend and gives 3000. At 2 the sound is over.
  FMOD_SOUND *s = make(wav16({0, 3000}, 1, 24000));  // half a source frame per output frame
  play(s);
  std::vector<float> out = mix(5);
  const float want[] = {0, 1500 * q, 3000 * q, 3000 * q, 0};
  for (int n = 0; n < 5; n++) EXPECT_FLOAT_EQ(out[n * 2], want[n]) << "frame " << n;
}

TEST_F(Mixer, OggMusicIsStreamedThroughTheDecoderAcrossBlocks) {
  std::vector<uint8_t> file = read_file(KVT_SOUND_FIXTURES "/tone48.ogg");
  ASSERT_GT(file.size(), 100u);
  // Reference: the whole stream decoded at once.
  int err = 0;
  stb_vorbis *ref = stb_vorbis_open_memory(file.data(), (int)file.size(), &err, nullptr);
  ASSERT_NE(ref, nullptr);
  ASSERT_EQ(stb_vorbis_get_info(ref).sample_rate, 48000u);
  // Room for one second of stereo. The decoder returns the number of frames it wrote, which may be
  // less than the buffer holds.
  std::vector<float> decoded(48000 * 2);
  int total = stb_vorbis_get_samples_float_interleaved(ref, 2, decoded.data(), (int)decoded.size());
  stb_vorbis_close(ref);
  ASSERT_GT(total, 3 * snd_decode_block_frames) << "the fixture spans several decode blocks";

  FMOD_SOUND *s = make(file);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->is_vorbis);
  FMOD_CHANNEL *v = play(s);
  ASSERT_NE(v, nullptr);
  // A second is 62.5 steps. The fraction is dropped and one step added, so the play state does not
  // end before the audio does.
  EXPECT_EQ(v->length_in_steps, (uint32_t)(total / 48000.0 * 62.5) + 1);
  // At the source rate each output frame is the frame before it (the carry frame at a block start).
  std::vector<float> out;
  // Rounding down still leaves more than total + 1000 frames, so the silence check at total + 5
  // stays inside the output.
  for (int b = 0; b < (total + 2000) / 1000; b++) {
    std::vector<float> part = mix(1000);
    out.insert(out.end(), part.begin(), part.end());
  }
  // Output runs one frame behind the stream, and the first frame has nothing before it.
  EXPECT_EQ(out[0], 0.0f);
  int mismatches = 0;
  for (int n = 1; n < total; n++)
    for (int c = 0; c < 2; c++) {
      // The reference is clamped like the mixer's output, because decoded floats can go beyond 1.
      // Mismatches are counted so that a fault gives one failure instead of thousands.
      float want = std::fmax(-1.0f, std::fmin(1.0f, decoded[(n - 1) * 2 + c]));
      if (std::fabs(out[n * 2 + c] - want) > 1e-6f) mismatches++;
    }
  EXPECT_EQ(mismatches, 0);
  EXPECT_FALSE(v->active.load()) << "the stream's end ends a voice that does not loop";
  EXPECT_EQ(out[(total + 5) * 2], 0.0f);
}

TEST_F(Mixer, MonoOggPlaysOnBothSides) {
  std::vector<uint8_t> file = read_file(KVT_SOURCE_DIR "/data/assets/music/loop.ogg");
  ASSERT_GT(file.size(), 100u);
  int err = 0;
  stb_vorbis *info = stb_vorbis_open_memory(file.data(), (int)file.size(), &err, nullptr);
  ASSERT_NE(info, nullptr);
  // If the asset were replaced by a stereo file, equal sides would no longer be expected, so the
  // test stops here.
  ASSERT_EQ(stb_vorbis_get_info(info).channels, 1) << "the music loop is a mono stream";
  stb_vorbis_close(info);
  FMOD_SOUND *s = make(file);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(play(s), nullptr);
  std::vector<float> out = mix(20000);
  float loudest = 0.0f;
  for (size_t n = 0; n + 1 < out.size(); n += 2) {
    EXPECT_EQ(out[n], out[n + 1]) << "frame " << n / 2;
    loudest = std::fmax(loudest, std::fabs(out[n]));
  }
  // Silence would also have equal sides, so this makes sure that something was actually heard.
  EXPECT_GT(loudest, 0.01f);
}

TEST_F(Mixer, LoopingOggStartsAgainFromTheTop) {
  std::vector<uint8_t> file = read_file(KVT_SOUND_FIXTURES "/tone48.ogg");
  FMOD_SOUND *s = make(file, snd_mode_default | snd_mode_loop);
  FMOD_CHANNEL *v = play(s);
  ASSERT_NE(v, nullptr);
  for (int b = 0; b < 40; b++) mix(1000);  // 40000 frames: more than two passes
  EXPECT_TRUE(v->active.load());
  // For a stream the position counts within the current decoded block, not from the start of the
  // file. It therefore stays small even after 40000 frames.
  EXPECT_LE(v->position, (double)snd_decode_block_frames);
}

// WAV forms: which are accepted, and how many frames they give.
TEST_F(Mixer, WavFormsAreAcceptedOrRefused) {
  // Eight bytes of data: four 16-bit mono frames or two stereo ones.
  std::vector<uint8_t> pcm4 = pcm16({1, 2, 3, 4});
  std::vector<uint8_t> pcm8bit = {1, 2, 3, 4};
  std::vector<uint8_t> f32;
  for (float x : {0.5f, -0.25f}) {
    uint32_t w;
    // Copies the bit pattern of the float, since the file stores those bits and not a converted
    // number.
    memcpy(&w, &x, 4);
    put_u32(f32, w);
  }
  // The size says 3 but a pad byte follows, as RIFF chunks are aligned to 2 bytes. A reader that
  // skipped only 3 would miss the fmt chunk by one byte.
  std::vector<uint8_t> odd = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};  // odd size, padded
  struct wav_case {
    const char *name;
    std::vector<uint8_t> file;
    // A data chunk counts only after fmt, so the form with data before fmt alone is refused. A
    // data size past the end of the file is cut to the bytes present, so 8 bytes still give 4
    // frames.
    uint32_t frames;  // 0: refused
  } cases[] = {
      {"16-bit mono", riff({fmt_chunk(1, 1, 48000, 16), data_chunk(pcm4)}), 4},
      {"16-bit stereo", riff({fmt_chunk(1, 2, 48000, 16), data_chunk(pcm4)}), 2},
      {"32-bit float", riff({fmt_chunk(3, 1, 48000, 32), data_chunk(f32)}), 2},
      {"32-bit integer", riff({fmt_chunk(1, 1, 48000, 32), data_chunk(f32)}), 2},
      {"odd chunk before fmt", riff({odd, fmt_chunk(1, 1, 48000, 16), data_chunk(pcm4)}), 4},
      {"data before fmt, then data", riff({data_chunk(pcm4), fmt_chunk(1, 1, 48000, 16), data_chunk(pcm4)}), 4},
      {"size past the end", riff({fmt_chunk(1, 1, 48000, 16), data_chunk(pcm4, 1000000)}), 4},
      {"8-bit", riff({fmt_chunk(1, 1, 48000, 8), data_chunk(pcm8bit)}), 0},
      {"24-bit", riff({fmt_chunk(1, 1, 48000, 24), data_chunk(std::vector<uint8_t>(12, 1))}), 0},
      {"data before fmt only", riff({data_chunk(pcm4), fmt_chunk(1, 1, 48000, 16)}), 0},
      {"no channels", riff({fmt_chunk(1, 0, 48000, 16), data_chunk(pcm4)}), 0},
      {"short fmt", riff({{'f', 'm', 't', ' ', 4, 0, 0, 0, 1, 0, 1, 0}, data_chunk(pcm4)}), 0},
      {"empty data", riff({fmt_chunk(1, 1, 48000, 16), data_chunk({})}), 0},
      {"not RIFF", std::vector<uint8_t>(64, 'x'), 0},
      {"too short", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, 0},
  };
  for (auto &c : cases) {
    int before = snd_mixer_sound_count();
    // All of stderr is captured, so an accepted file must print nothing and a refused one exactly
    // the one line.
    testing::internal::CaptureStderr();
    FMOD_SOUND *s = make(c.file);
    std::string err = testing::internal::GetCapturedStderr();
    if (c.frames) {
      ASSERT_NE(s, nullptr) << c.name;
      EXPECT_EQ(s->frames, c.frames) << c.name;
      EXPECT_EQ(err, "") << c.name;
    } else {
      EXPECT_EQ(s, nullptr) << c.name;
      EXPECT_EQ(snd_mixer_sound_count(), before) << c.name << ": a refused sound leaves the registry";
      EXPECT_EQ(err, "sound: a sound of " + std::to_string(c.file.size()) + " bytes is neither WAV nor Ogg Vorbis\n")
          << c.name;
    }
  }
}

TEST_F(Mixer, SampleConversions) {
  std::vector<uint8_t> f32, i32;
  float fv = -0.375f;
  uint32_t w;
  memcpy(&w, &fv, 4);
  put_u32(f32, w);
  // Integers of 32 bits are divided by 2^31: 0x40000000 is 2^30 and gives 0.5.
  put_u32(i32, 0x40000000u);  // half scale
  FMOD_SOUND *a = make(riff({fmt_chunk(3, 1, 48000, 32), data_chunk(f32)}));
  FMOD_SOUND *b = make(riff({fmt_chunk(1, 1, 48000, 32), data_chunk(i32)}));
  FMOD_SOUND *c = make(wav16({-32768}));
  EXPECT_FLOAT_EQ(a->samples[0], -0.375f);
  EXPECT_FLOAT_EQ(b->samples[0], 0.5f);
  EXPECT_FLOAT_EQ(c->samples[0], -1.0f);
}

// The play state follows the step counter, with or without a device.
TEST_F(Mixer, PlayStateFollowsTheStepCounter) {
  FMOD_SOUND *second = make(wav_constant(1, 48000));  // one second: 62 + 1 steps
  game_tick_count = 100;
  FMOD_CHANNEL *v = play(second);
  bool playing = false;
  // Started at step 100 with a length of 63, the sound ends at step 163: step 162 is the last that
  // counts as playing. No audio is mixed here, so the answer comes from the counter alone.
  game_tick_count = 162;
  FMOD__ChannelControl__isPlaying(v, &playing);
  EXPECT_TRUE(playing);
  game_tick_count = 163;
  FMOD__ChannelControl__isPlaying(v, &playing);
  EXPECT_FALSE(playing);

  game_tick_count = 100;
  v = play(second);
  game_tick_count = 120;
  FMOD__ChannelControl__setPaused(v, true);
  game_tick_count = 150;
  FMOD__ChannelControl__setPaused(v, false);
  // The end was 163 and the pause lasted from 120 to 150, so it moves by 30 steps.
  EXPECT_EQ(v->end_step, 193u);
  game_tick_count = 192;
  FMOD__ChannelControl__isPlaying(v, &playing);
  EXPECT_TRUE(playing);
  game_tick_count = 193;
  FMOD__ChannelControl__isPlaying(v, &playing);
  EXPECT_FALSE(playing);
}

TEST_F(Mixer, LoopCountExtendsTheEndOrMakesItEndless) {
  FMOD_SOUND *ten = make(wav_constant(1, 7296));  // 0.152 s: 9.5 steps, so 9 + 1
  game_tick_count = 0;
  FMOD_CHANNEL *v = play(ten);
  ASSERT_EQ(v->length_in_steps, 10u);
  FMOD__Channel__setLoopCount(v, 2);
  // Two repeats make three passes of 10 steps.
  EXPECT_EQ(v->end_step, 30u);
  FMOD_CHANNEL *w = play(ten);
  // A count of -1 repeats without end, even though the sound was not created with the loop mode.
  FMOD__Channel__setLoopCount(w, -1);
  game_tick_count = 1000000;
  bool playing = false;
  FMOD__ChannelControl__isPlaying(w, &playing);
  EXPECT_TRUE(playing);
}

TEST_F(Mixer, SixtyFourVoicesThenRefusalAndReuseOfFinishedOnes) {
  // 4800 frames are 0.1 s, or 6.25 steps, so these voices last 7 steps.
  FMOD_SOUND *s = make(wav_constant(1, 4800));
  game_tick_count = 0;
  std::vector<FMOD_CHANNEL *> voices;
  for (int i = 0; i < max_snd_voices; i++) {
    FMOD_CHANNEL *v = play(s);
    ASSERT_NE(v, nullptr) << i;
    voices.push_back(v);
  }
  // A non-null starting value shows that a refused play writes null to its output and does not
  // leave the old pointer there.
  FMOD_CHANNEL *none = reinterpret_cast<FMOD_CHANNEL *>(1);
  FMOD_SYSTEM *sys = nullptr;
  FMOD_System_Create(&sys);
  EXPECT_EQ(FMOD__System__playSound(sys, s, nullptr, false, &none), FMOD_ERR);
  EXPECT_EQ(none, nullptr);
  int playing_count = 0;
  for (FMOD_CHANNEL *v : voices) {
    bool p = false;
    FMOD__ChannelControl__isPlaying(v, &p);
    playing_count += p;
  }
  EXPECT_EQ(playing_count, 64);
  game_tick_count = 100;  // all ended by the steps: their voices are free again
  // Nothing was mixed, so the voices were never ended by the audio side. A voice past its end step
  // can be taken again all the same, lowest first.
  EXPECT_EQ(play(s), voices[0]);
}

TEST_F(Mixer, BadHandlesAreRefused) {
  FMOD_SOUND *s = make(wav_constant(1, 10));
  FMOD_CHANNEL *v = play(s);
  // Three kinds of bad handle: null, a pointer one byte into a real voice, and an address outside
  // the voice table. A range check alone would let the second one through.
  FMOD_CHANNEL *bad[] = {nullptr, reinterpret_cast<FMOD_CHANNEL *>(reinterpret_cast<char *>(v) + 1),
                         reinterpret_cast<FMOD_CHANNEL *>(&made)};
  for (FMOD_CHANNEL *b : bad) {
    bool playing = true;
    EXPECT_EQ(FMOD__ChannelControl__isPlaying(b, &playing), FMOD_ERR);
    EXPECT_FALSE(playing);
    EXPECT_EQ(FMOD__ChannelControl__setVolume(b, 0.5f), FMOD_ERR);
    EXPECT_EQ(FMOD__ChannelControl__setPaused(b, true), FMOD_ERR);
    EXPECT_EQ(FMOD__ChannelControl__stop(b), FMOD_ERR);
    EXPECT_EQ(FMOD__Channel__setLoopCount(b, 3), FMOD_ERR);
  }
  // The real voice must be untouched, in particular by the calls made with the pointer into its
  // middle.
  EXPECT_EQ(v->volume.load(), 1.0f);
  EXPECT_DOUBLE_EQ(v->position, 0.0);
  FMOD_SYSTEM *sys = nullptr;
  FMOD_System_Create(&sys);
  EXPECT_EQ(FMOD__System__playSound(sys, nullptr, nullptr, false, &v), FMOD_ERR);
  EXPECT_EQ(FMOD__Sound__release(nullptr), FMOD_OK);
  uint32_t version = 0;
  EXPECT_EQ(FMOD__System__getVersion(sys, &version), FMOD_OK);
  EXPECT_EQ(version, 0x20000u);
}

TEST_F(Mixer, ReleaseStopsItsVoicesAndTheSnapshotKeepsSounds) {
  // These sounds come from create() because the test releases them itself. Through make() they
  // would be released a second time in TearDown.
  FMOD_SOUND *kept = create(wav_constant(1000, 100));
  FMOD_SOUND *gone = create(wav_constant(1000, 100));
  int registered = snd_mixer_sound_count();
  snd_mixer_snapshot();
  EXPECT_TRUE(kept->in_snapshot);
  FMOD_SOUND *later = create(wav_constant(1000, 100));
  EXPECT_FALSE(later->in_snapshot);
  gone->in_snapshot = false;  // as if loaded after the snapshot
  FMOD_CHANNEL *v = play(gone);
  FMOD__Sound__release(gone);
  EXPECT_FALSE(v->active.load());
  // The voice must drop its pointer along with the sound, or a later mix could read freed samples.
  EXPECT_EQ(v->sound, nullptr);
  EXPECT_EQ(snd_mixer_sound_count(), registered);  // gone out, later in
  FMOD__Sound__release(kept);
  EXPECT_EQ(snd_mixer_sound_count(), registered) << "a snapshot sound is kept";
  EXPECT_EQ(kept->frames, 100u);
  FMOD__Sound__release(later);
  EXPECT_EQ(snd_mixer_sound_count(), registered - 1);
  // Release leaves a sound alone while this flag is set, so it is cleared to let the last release
  // really remove the sound from the registry.
  kept->in_snapshot = false;
  FMOD__Sound__release(kept);
}

TEST_F(Mixer, ForgetAllSilencesEveryVoice) {
  // A looping sound has no end of its own, so the silence below can only come from the forget
  // call.
  FMOD_SOUND *s = make(wav_constant(1000, 100), snd_mode_default | snd_mode_loop);
  FMOD_CHANNEL *a = play(s);
  FMOD_CHANNEL *b = play(s, true);
  snd_mixer_forget_all();
  for (FMOD_CHANNEL *v : {a, b}) {
    EXPECT_FALSE(v->active.load());
    EXPECT_FALSE(v->playing);
    EXPECT_FALSE(v->game_paused);
  }
  EXPECT_EQ(mix(4), std::vector<float>(8, 0.0f));
  EXPECT_EQ(play(s), a) << "forgotten voices are free";
}

TEST_F(Mixer, AnOggThatCannotBeDecodedFailsToPlayAndLeavesTheVoiceFree) {
  std::vector<uint8_t> bogus = {'O', 'g', 'g', 'S', 1, 2, 3, 4, 5, 6, 7, 8};
  FMOD_SOUND *s = make(bogus);
  // Creating an Ogg sound does not run the decoder, so these 12 bytes pass on their "OggS" start.
  // The failure appears when playSound opens the stream.
  ASSERT_NE(s, nullptr) << "accepted by its header; decoded only when played";
  EXPECT_TRUE(s->is_vorbis);
  FMOD_SYSTEM *sys = nullptr;
  FMOD_System_Create(&sys);
  FMOD_CHANNEL *v = nullptr;
  EXPECT_EQ(FMOD__System__playSound(sys, s, nullptr, false, &v), FMOD_ERR);
  EXPECT_EQ(v, nullptr);
  FMOD_SOUND *wav = make(wav_constant(1000, 10));
  EXPECT_EQ(play(wav), &snd_mixer_voices()[0]) << "the first voice is still free";
}

// Damaged headers of a real Ogg file: the decoder would free or index a comment table it never
// filled, or read past the file. Each is refused at play like an undecodable file; the intact
// file still plays.
TEST_F(Mixer, OggWithDamagedHeadersFailsToPlay) {
  const std::vector<uint8_t> file = read_file(KVT_SOUND_FIXTURES "/tone48.ogg");
  // The fixture: identification page of 58 bytes, then the comment packet (68 bytes: type,
  // "vorbis", vendor length 52 at byte 7, the vendor, comment count 0 at byte 63, framing).
  ASSERT_GT(file.size(), 200u);
  // An Ogg page header has 27 bytes, the last of which is the number of segment sizes that follow.
  // The second page starts at 58, so its packet starts after those 27 bytes and that many more.
  const size_t comment = 58 + 27 + file[58 + 26];
  ASSERT_EQ(memcmp(&file[comment], "\x03vorbis", 7), 0);
  ASSERT_EQ(read_u32(&file[comment + 7]), 52u);
  ASSERT_EQ(read_u32(&file[comment + 63]), 0u);
  // Returns a copy of the file with four bytes at the given place replaced, lowest byte first as
  // the format stores them. For example 0x5867674F writes "OggX" over "OggS".
  auto patched = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> f = file;
    for (int i = 0; i < 4; i++) f[at + i] = (uint8_t)(value >> (8 * i));
    return f;
  };
  struct ogg_case {
    const char *name;
    std::vector<uint8_t> file;
  } cases[] = {
      {"comment count past the packet", patched(comment + 63, 3)},
      {"huge comment count", patched(comment + 63, 0x40000000u)},
      {"vendor length past the packet", patched(comment + 7, 1000)},
      {"vendor length near 4 GiB", patched(comment + 7, 0xFFFFFFFFu)},
      {"cut inside the comment page", std::vector<uint8_t>(file.begin(), file.begin() + 120)},
      {"cut after the first page", std::vector<uint8_t>(file.begin(), file.begin() + 58)},
      {"second page without its capture pattern", patched(58, 0x5867674Fu)},
  };
  FMOD_SYSTEM *sys = nullptr;
  FMOD_System_Create(&sys);
  for (auto &c : cases) {
    FMOD_SOUND *s = make(c.file);
    ASSERT_NE(s, nullptr) << c.name << ": accepted by its header";
    FMOD_CHANNEL *v = reinterpret_cast<FMOD_CHANNEL *>(1);
    EXPECT_EQ(FMOD__System__playSound(sys, s, nullptr, false, &v), FMOD_ERR) << c.name;
    EXPECT_EQ(v, nullptr) << c.name;
    // A failed play must give back the voice it was about to use, or repeated failures would use
    // up all 64.
    EXPECT_FALSE(snd_mixer_voices()[0].playing) << c.name << ": the voice stays free";
  }
  EXPECT_EQ(play(make(file)), &snd_mixer_voices()[0]);
}

TEST_F(Mixer, AMutedVoiceIsMixedAsSilenceButKeepsPlaying) {
  FMOD_SOUND *s = make(wav_constant(1000, 100));
  FMOD_CHANNEL *v = play(s);
  v->muted = true;  // as when started on a network session's menu screens
  EXPECT_EQ(mix(10), std::vector<float>(20, 0.0f));
  // One source frame is used per output frame at 48000 Hz, so the muted voice still moves on by 10
  // and would be heard at the right place if unmuted.
  EXPECT_DOUBLE_EQ(v->position, 10.0);
  bool playing = false;
  FMOD__ChannelControl__isPlaying(v, &playing);
  EXPECT_TRUE(playing);
}

TEST_F(Mixer, TinyBuffersAndAHugeRateStayInBounds) {
  // A one-frame sound claiming a rate of 4 GHz loops without reading past its single frame.
  FMOD_SOUND *s = make(wav16({1000}, 1, 0xFFFFFFFFu), snd_mode_default | snd_mode_loop);
  play(s);
  std::vector<float> out = mix(64);
  for (float x : out) EXPECT_FLOAT_EQ(x, 1000 * q);
  // Half of an 8-byte stereo frame. The 7 shows that the callback clears the bytes even when no
  // whole frame fits.
  float four[1] = {7.0f};
  audio_callback(nullptr, reinterpret_cast<uint8_t *>(four), 4);  // shorter than a frame
  EXPECT_EQ(four[0], 0.0f);
}

}  // namespace
