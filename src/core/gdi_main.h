// Program life and app modes: start-up (gdi_init), the one main loop that drives the app-mode
// state machine, the 16 ms game clock, SDL event dispatch, and the shutdown in reverse order.
//
// The program is a state machine of 17 app modes. Each mode is one row of 12 handler slots in
// app_mode_table (bound when the image is built; an empty slot is skipped). A handler switches
// modes at once with set_app_mode(), or leaves a pending mode in next_app_mode that the main loop
// applies after the current mode's frame handler.
//
// Use: main() returns gdi_init(argc, argv). A mode that advances in time asks game_tick_ready()
// once per pass and runs one game step when it answers true.
#pragma once
#include "core/ec_types.h"

union SDL_Event;

enum app_mode_id : int32_t {
  appmode_init = 0,
  appmode_splash = 1,
  appmode_main_menu = 2,
  appmode_news = 3,
  appmode_options = 4,
  appmode_community = 5,
  appmode_char_select = 6,
  appmode_char_create = 7,
  appmode_local_input = 8,
  appmode_intro = 9,
  appmode_loading = 10,
  appmode_game = 11,
  appmode_quit = 12,
  appmode_account = 13,
  appmode_handover = 14,
  appmode_console = 15,
  appmode_net_menu = 16,
  num_app_modes = 17,
};

// One app mode: its 12 handler slots in table order (any may be null).
struct app_mode_data {
  void (*enter)();
  void (*exit)();
  void (*frame)();
  void (*mouse_move)(int x, int y, unsigned flags);  // flags 4 while Shift is held
  void (*left_button)(bool down, unsigned flags);
  void (*right_button)(bool down, unsigned flags);
  void (*wheel)(int step);  // -1 away from the user, +1 toward
  void (*key_down)(unsigned key);
  void (*key_up)(unsigned key);
  void (*character)(unsigned code);
  void (*controller_axis)(int axis, int value);
  void (*controller_button)(bool pressed, int button);
};

// The game clock: wall-clock milliseconds from SDL_GetTicks and the step counter.
struct game_clock_data {
  uint32_t last_step_time;
  uint32_t window_start;  // start of the frame-rate measuring second
  uint32_t last_call_time;
  uint32_t frame_count;  // calls counted in the current second
  uint32_t frames_per_second;
  bool step_held;  // a due check found no step due: the next call grants none either
};

constexpr int32_t game_step_ms = 16;
constexpr int32_t game_clock_give_up_ms = 250;
constexpr int max_save_buffers = 8;
constexpr int max_install_path = 1024;

extern app_mode_data app_mode_table[num_app_modes];
extern int32_t current_app_mode;
extern int32_t next_app_mode;  // pending mode, -1 for none
extern game_clock_data game_clock;
extern uint32_t game_tick_count;

extern bool server_mode;  // the text console was selected on the command line
extern char install_path[max_install_path];
extern bool app_is_active;
extern bool game_graphics_loaded;
extern bool definitions_loaded;
extern int32_t cloud_service;
extern int32_t platform_kind;
extern bool platform_flag;

// The eight save buffers (null while not allocated).
extern uint8_t *town_file_memory;
extern uint8_t *town_header_memory;
extern uint8_t *game_file_memory;
extern uint8_t *game_header_memory;
extern uint8_t *cloud_file_memory;
extern uint8_t *cloud_header_memory;
extern uint8_t *account_file_memory;
extern uint8_t *account_header_memory;

// Binds the engine core's rows of the app-mode table (modes 0 and 12) and the initial values of
// this module. Called by KVT_image_init.
void gdi_main_image_init();

// The whole program life; 0 after a normal quit, 1 when start-up failed.
int gdi_init(int argc, char **argv);
// Opens SDL, window, device, engine modules, sound and controller, enters app mode 0; false
// (window destroyed again) when anything essential failed.
bool engine_start();
// Runs main-loop passes until a handler reports quit or app mode 12 becomes current.
void gdi_main_loop();
// One main-loop pass; answers true when the loop must end.
bool gdi_main_pass();

// Switches mode at once: exit of the old, the new made current, pending cleared, enter of the new.
void set_app_mode(int32_t mode);
// Whether the command-line argument selects the text console ("-s" or "-S" exactly).
bool gdi_argument_selects_console(const char *argument);

// True when one 16 ms game step is due now (at most one per call); a granted step restarts the
// random source's runaway guard.
bool game_tick_ready();
// The same with a given wall-clock time in milliseconds (the clock's rule without SDL).
bool game_tick_ready_at(uint32_t now);
// True when the next call of game_tick_ready would grant a step. When it is not, that next call
// grants none even if the time has come meanwhile, so that a frame never steps past a check
// that said it would not.
bool game_tick_due();
bool game_tick_due_at(uint32_t now);
// Milliseconds from now until the next step is due by the clock, 1..16 (a frame that waits for the
// other copy's input or for nothing still waits a millisecond). Changes nothing.
uint32_t game_clock_wait_ms(uint32_t now);
// Restarts the game clock at the given time: step counter 0, 60 frames per second.
void game_clock_reset(uint32_t now);

// Hands one SDL event to the current mode's handlers; true means quit.
bool app_event_dispatch(const SDL_Event *event);
// Pauses and resumes on focus, visibility and minimise changes and rescales the mouse.
void window_event_handle(uint8_t window_event_id);
// SDL event watch: the application entered the background. Always 0.
int app_background_watch(void *user_data, SDL_Event *event);

// Allocates the eight save buffers (each must be null first).
void save_memory_allocate();
// Frees the save buffers that are set, in shutdown order.
void save_memory_free();

// The save buffers a save kind reads and writes: its 1 KiB header buffer and its file buffer.
enum save_memory_kind : int32_t {
  save_memory_game = 0,     // game_header_memory, game_file_memory
  save_memory_town = 1,     // town_header_memory, town_file_memory
  save_memory_account = 2,  // account_header_memory, account_file_memory
};
constexpr int32_t save_header_memory_size = 1024;
constexpr int32_t game_file_memory_size = 0x4000000;
constexpr int32_t town_file_memory_size = 0x800000;
constexpr int32_t account_file_memory_size = 0x800000;
static_assert(game_file_memory_size == 64 << 20 && town_file_memory_size == 8 << 20);

struct save_memory_buffers {
  uint8_t *header;  // save_header_memory_size bytes
  uint8_t *file;
  int32_t file_size;
};
// The buffers of a save kind; false, with the missing buffer's name as the assertion
// ("game_header_memory", "game_file_memory", ...), when either is not allocated (out all null).
bool save_memory_get(int32_t kind, save_memory_buffers *out);

// Enter handler of app mode 0: seed, clock, world/unit memory, data tables, then mode 1.
void appmode_init_enter();
// Enter handler of app mode 12: frees sounds, game graphics, data tables and game memory.
void appmode_quit_init();
// Shows string string_id of the string table in the "Fatal Error" message box.
void gdi_fatal_error(uint32_t string_id);
