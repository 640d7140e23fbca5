// Program entry of kvt-game: crash trace, game image, start-up lobby path, then the engine's
// start-up routine, whose result is the exit status; the assertion summary
// closes a normal end.
#include "app/app_image.h"
#include "core/ec_assert.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "native_input.h"
#include "native_main.h"
#include "native_trace.h"
#include "net_session.h"

int main(int argc, char **argv) {
  KVT_native_trace_init();
  KVT_image_init();
  KVT_argv = argv;
  net_session_from_environment(argv);
  const int status = gdi_init(argc, argv);
  KVT_input_net_program_end();  // a player who chose to exit a session takes the progress home
  // A normal end reports the assertions as the frame limit's end does.
  KVT_native_assert_summary();
  return status;
}
