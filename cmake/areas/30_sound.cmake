# Sound: the 32 game channels and the software mixer over SDL audio.

# The mixer runs on SDL's audio thread; keep the crash trace's entry hook out of it.
set_property(SOURCE port/snd_mixer.cpp APPEND PROPERTY COMPILE_OPTIONS -fno-instrument-functions)

kvt_add_test(NAME sound_tests SOURCES
  tests/sound/mixer_test.cpp
  tests/sound/channels_test.cpp
  tests/sound/silent_test.cpp
  tests/sound/pack_test.cpp)
target_compile_definitions(sound_tests PRIVATE
  KVT_SOUND_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/tests/sound/fixtures"
  KVT_TEST_PACK="${KVT_PACK}")

# The pack test loads every sound of the project's test pack.
add_dependencies(sound_tests kvt_test_pack)

if(KVT_BENCH)
  add_executable(sound_bench bench/sound/mixer_bench.cpp)
  target_link_libraries(sound_bench PRIVATE kvt_game benchmark::benchmark)
  target_compile_definitions(sound_bench PRIVATE KVT_SOUND_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/tests/sound/fixtures")
endif()
