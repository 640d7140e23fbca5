// Program life: start-up, the main loop over the app modes, the game clock and shutdown.
#include "core/gdi_main.h"

#include <SDL.h>

#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_controller.h"
#include "core/ec_cursor.h"
#include "core/ec_debug_log.h"
#include "core/ec_fileio.h"
#include "core/ec_game_hooks.h"
#include "core/ec_memory.h"
#include "core/ec_random.h"
#include "core/ec_strings.h"
#include "core/ec_tables.h"
#include "core/kvt_image.h"
#include "core/s_cmd.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_engine.h"
#include "gfx/vro_view.h"
#include "native_input.h"
#include "native_main.h"
#include "native_platform.h"
#include "native_window.h"
#include "sound/ec_fmod.h"

// Carries the program from start-up in gdi_init through the main loop to shutdown. Each pass of
// gdi_main_pass drains SDL events into the handler row of current_app_mode, runs that row's frame
// handler and then applies a mode left in next_app_mode. set_app_mode is the one place that
// changes the current mode, and handlers may call it directly, even from inside an enter handler.
// The clock functions share game_clock with each other and app_is_active with the background
// events, so a paused program is granted no steps. Start-up and shutdown depend on their order:
// the memory system is reset before the save buffers are allocated and closed after everything
// else is released.
KVT_STATE app_mode_data app_mode_table[num_app_modes];
KVT_STATE int32_t current_app_mode;
KVT_STATE int32_t next_app_mode;
KVT_STATE game_clock_data game_clock;
KVT_STATE uint32_t game_tick_count;

// Set while the command line is read. It chooses between console_start and engine_start, and later
// tells shutdown whether there is sound, a controller and a graphics engine to stop.
KVT_STATE bool server_mode;
KVT_STATE char install_path[max_install_path];
KVT_STATE bool app_is_active;
// Tells appmode_quit_init whether sounds and graphics need to be freed; it is cleared there, so
// entering quit mode again does not free them twice.
KVT_STATE bool game_graphics_loaded;
KVT_STATE bool definitions_loaded;
KVT_STATE int32_t cloud_service;
KVT_STATE int32_t platform_kind;
KVT_STATE bool platform_flag;

KVT_STATE uint8_t *town_file_memory;
KVT_STATE uint8_t *town_header_memory;
KVT_STATE uint8_t *game_file_memory;
KVT_STATE uint8_t *game_header_memory;
KVT_STATE uint8_t *cloud_file_memory;
KVT_STATE uint8_t *cloud_header_memory;
KVT_STATE uint8_t *account_file_memory;
KVT_STATE uint8_t *account_header_memory;

KVT_STATE static bool main_loop_quit;  // a handler reported quit; never cleared

void gdi_main_image_init() {
  // The zero-filled image would read as a pending switch to appmode_init, because that mode is 0,
  // so "none" has to be set by hand.
  next_app_mode = -1;
  app_is_active = true;
  app_mode_table[appmode_init].enter = appmode_init_enter;
  app_mode_table[appmode_quit].enter = appmode_quit_init;
}

// ---- app modes -------------------------------------------------------------------------------

static bool app_mode_valid(int32_t mode) { return mode >= appmode_init && mode < num_app_modes; }

// The current mode is stored before the enter handler runs, so enter may itself call set_app_mode:
// appmode_init_enter moves on to the splash or quit mode this way, and the inner switch is
// complete before the outer one continues. The pending mode is cleared after exit and before
// enter, so a request left by an exit handler is dropped while one left by an enter handler
// survives.
void set_app_mode(int32_t mode) {
  if (!KVT_ASSERT_TEXT(app_mode_valid(mode), "mode >= appmode_init && mode < num_app_modes")) return;
  if (app_mode_valid(current_app_mode) && app_mode_table[current_app_mode].exit)
    app_mode_table[current_app_mode].exit();
  current_app_mode = mode;
  next_app_mode = -1;
  if (app_mode_table[mode].enter) app_mode_table[mode].enter();
  // A change of mode ends a phase that freed much (loading, a screen left): give it back.
  memory_trim_system_heap();
}

// Answers null when the current mode is out of range, so callers must test the row before they use
// a slot.
static const app_mode_data *current_mode_row() {
  return app_mode_valid(current_app_mode) ? &app_mode_table[current_app_mode] : nullptr;
}

// The tests run left to right and stop at the terminator, so "" and "-" are not read past their
// end. The last test refuses longer words such as "-server".
bool gdi_argument_selects_console(const char *argument) {
  return argument && argument[0] == '-' && (argument[1] == 's' || argument[1] == 'S') && argument[2] == 0;
}

// ---- game clock ------------------------------------------------------------------------------

void game_clock_reset(uint32_t now) {
  // With all three times equal to now, the first step falls due 16 ms after the reset.
  game_clock.last_step_time = now;
  game_clock.window_start = now;
  game_clock.last_call_time = now;
  game_clock.frame_count = 0;
  // A starting value that stands until the first measuring second has closed.
  game_clock.frames_per_second = 60;
  game_clock.step_held = false;
  game_tick_count = 0;
}

// Grants at most one step and leaves any backlog for later calls. With the last step at 1000 and
// now at 1040, the first call grants a step and moves the last step to 1016, the second sees 24 ms
// and moves it to 1032, and the third sees 8 ms and refuses. While input or the background forbids
// a step, the function returns before it touches the clock.
bool game_tick_ready_at(uint32_t now) {
  if (!KVT_input_tick_allowed() || !app_is_active) return false;
  game_clock.last_call_time = now;
  // The window moves by exactly 1000 ms rather than to now, so a late call does not shift the
  // later windows. The count restarts at 1 because this call already belongs to the new window.
  if (now - game_clock.window_start > 1000u) {
    game_clock.frames_per_second = game_clock.frame_count;
    game_clock.window_start += 1000u;
    game_clock.frame_count = 1;
  } else {
    game_clock.frame_count++;
  }
  // Uses up the hold set by game_tick_due_at. last_step_time stays as it was, so the step is put
  // off to a later call and not lost.
  if (game_clock.step_held) {
    game_clock.step_held = false;
    return false;
  }
  // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFF8 to 8
  // gives 16.
  uint32_t elapsed = now - game_clock.last_step_time;
  if (elapsed < (uint32_t)game_step_ms) return false;
  // A delay of up to 250 ms is made good one step per call, which is 15 steps for exactly 250.
  // From 251 ms on, one step is granted and the rest of the backlog is dropped, so a long pause is
  // not followed by a burst of steps.
  if (elapsed > (uint32_t)game_clock_give_up_ms)
    game_clock.last_step_time = now;  // too far behind: resume from the present
  else
    game_clock.last_step_time += (uint32_t)game_step_ms;
  game_tick_count++;
  KVT_native_rand_step_start();  // the runaway guard counts the draws of one step
  return true;
}

bool game_tick_ready() { return game_tick_ready_at(SDL_GetTicks()); }

// Writes step_held on every call, so a later check that answers true lifts the hold of an earlier
// one. The conditions must stay the same as those of game_tick_ready_at, or the answer would not
// foretell what that call does.
bool game_tick_due_at(uint32_t now) {
  const bool due =
      KVT_input_tick_allowed() && app_is_active && now - game_clock.last_step_time >= (uint32_t)game_step_ms;
  game_clock.step_held = !due;
  return due;
}

bool game_tick_due() { return game_tick_due_at(SDL_GetTicks()); }

// 5 ms after the last step the answer is 11; from 16 ms on it is 1, so a caller that sleeps for
// the result does not spin on a step it cannot take yet.
uint32_t game_clock_wait_ms(uint32_t now) {
  const uint32_t elapsed = now - game_clock.last_step_time, step = (uint32_t)game_step_ms;
  return elapsed >= step ? 1u : step - elapsed;
}

// ---- events ----------------------------------------------------------------------------------

static void pause_for_background() {
  // One switch away can send several events, such as hidden and focus lost. The first clears the
  // flag and the others stop here, so the sound and the pause menu are handled once.
  if (!app_is_active) return;
  app_is_active = false;
  channel_pause(true);
  if (game_hooks.game_has_active_client()) game_hooks.menu_pause();
}

// Brings back the sound and the clock but does not undo menu_pause, so a game paused on the way
// out is not resumed from here.
static void resume_from_background() {
  if (app_is_active) return;
  app_is_active = true;
  channel_pause(false);
}

void window_event_handle(uint8_t id) {
  switch (id) {
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_FOCUS_LOST:
      pause_for_background();
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      pause_for_background();
      if (vro_main_window) SDL_MinimizeWindow(vro_main_window);
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      resume_from_background();
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED: {
      // The client area may have a new size now, so the mouse scale is worked out again from its
      // width and height. cbSize is filled in first, following the Win32 rule that the caller
      // states the size of the structure.
      KVT_WINDOWINFO info{};
      info.cbSize = sizeof(info);
      KVT_GetWindowInfo(KVT_GetActiveWindow(), &info);
      vro_compute_mouse_scale(info.rcClient.right - info.rcClient.left, info.rcClient.bottom - info.rcClient.top);
      if (id == SDL_WINDOWEVENT_MAXIMIZED && vro_main_window) SDL_ShowWindow(vro_main_window);
      resume_from_background();
      break;
    }
    default:
      break;
  }
}

// SDL calls a watch when the event is raised, not when the queue is polled. The game is therefore
// saved even if the main loop gets no further pass before the system suspends the program. SDL
// ignores the result of a watch.
int app_background_watch(void *, SDL_Event *event) {
  if (!event || event->type != SDL_APP_DIDENTERBACKGROUND) return 0;
  pause_for_background();
  if (current_app_mode == appmode_game) {
    debug_log_add_line(u"Game Suspended -- saving game\n");
    game_hooks.suspend_save();
  }
  debug_log_add_line(u"Suspending DX11\n");
  return 0;
}

static unsigned shift_flags() {
  int count = 0;
  const uint8_t *keys = __wrap_SDL_GetKeyboardState(&count);
  // The right Shift has the higher scancode of the two, so this one test keeps both lookups inside
  // the key array.
  if (!keys || count <= SDL_SCANCODE_RSHIFT) return 0;
  return (keys[SDL_SCANCODE_LSHIFT] || keys[SDL_SCANCODE_RSHIFT]) ? 4u : 0u;
}

// Builds the character from the key symbol, not from SDL text input. With Shift held, letters
// become capitals ('a' 97 becomes 'A' 65), while digits and punctuation keep the code of their
// key.
static unsigned character_code(const SDL_KeyboardEvent &key) {
  unsigned code = (unsigned)key.keysym.sym;
  if (key.keysym.mod & (KMOD_LSHIFT | KMOD_RSHIFT)) {
    code &= 0xFFFFu;
    if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
  }
  return code;
}

// Works in two stages: the first switch handles events that concern the whole program and need no
// mode, the second passes input to the current row. Slots are tested before use because a mode may
// leave them empty.
bool app_event_dispatch(const SDL_Event *event) {
  if (!event) return false;
  const app_mode_data *row = current_mode_row();
  switch (event->type) {
    case SDL_QUIT:
      // Without a running game, quit mode is entered here; otherwise the force_shutdown hook deals
      // with the game first. Both ways answer true, and shutdown enters quit mode later if nothing
      // has done so by then.
      if (game_hooks.game_is_inactive()) {
        if (current_app_mode != appmode_quit) set_app_mode(appmode_quit);
      } else {
        game_hooks.force_shutdown();
      }
      return true;
    case SDL_APP_DIDENTERFOREGROUND:
      if (!app_is_active) {
        app_is_active = true;
        channel_pause(false);
      }
      debug_log_add_line(u"Resuming DX11\n");
      debug_log_add_line(u"Resume Failed. No service active\n");
      cloud_service = 0;
      return false;
    case SDL_WINDOWEVENT:
      window_event_handle(event->window.event);
      return false;
    default:
      break;
  }
  if (!row) return false;
  switch (event->type) {
    // One key press reaches two slots, first as a key and then as a character. A handler pair must
    // agree on who takes which codes, as console_keydown and console_char do with Enter and
    // Backspace.
    case SDL_KEYDOWN:
      if (row->key_down) row->key_down((unsigned)event->key.keysym.sym);
      row = current_mode_row();  // the key handler may have switched modes
      if (row && row->character) row->character(character_code(event->key));
      break;
    case SDL_KEYUP:
      if (row->key_up) row->key_up((unsigned)event->key.keysym.sym);
      break;
    case SDL_MOUSEMOTION:
      if (row->mouse_move) {
        int x = 0, y = 0;
        __wrap_SDL_GetMouseState(&x, &y);
        row->mouse_move(x, y, shift_flags());
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      bool down = event->type == SDL_MOUSEBUTTONDOWN;
      if (event->button.button == SDL_BUTTON_LEFT && row->left_button)
        row->left_button(down, shift_flags());
      else if (event->button.button == SDL_BUTTON_RIGHT && row->right_button)
        row->right_button(down, shift_flags());
      break;
    }
    case SDL_MOUSEWHEEL:
      if (row->wheel) row->wheel(event->wheel.y > 0 ? -1 : 1);
      break;
    case SDL_CONTROLLERAXISMOTION:
      // Axis and button events are passed on only while a controller is open.
      if (main_gamepad && row->controller_axis) row->controller_axis(event->caxis.axis, event->caxis.value);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (main_gamepad && row->controller_button && controller_sdl_button_is_mapped(event->cbutton.button))
        row->controller_button(event->type == SDL_CONTROLLERBUTTONDOWN, event->cbutton.button);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      controller_set_gamepad();
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (main_gamepad) {
        controller_close();
        if (current_app_mode == appmode_game) game_hooks.menu_pause();
      }
      break;
    default:
      break;
  }
  return false;
}

// ---- save buffers ----------------------------------------------------------------------------

struct save_buffer_entry {
  // Address of the global pointer, so that one loop can both test the variable and fill it.
  uint8_t **pointer;
  int size;
  const char *name;
  // Assertion text reported when the buffer is already set.
  const char *null_check;
};

// The sizes must agree with the file sizes in save_memory_rows, which callers of save_memory_get
// are told: 64 << 20 is 0x4000000 and 8 << 20 is 0x800000. The static_assert in the header ties
// the game and town constants to these figures but not the account one, so an account change has
// to be made in both places.
static const save_buffer_entry save_buffers_allocation_order[max_save_buffers] = {
    {&town_file_memory, 8 << 20, "town_file_memory", "town_file_memory == NULL"},
    {&town_header_memory, 1024, "town_header_memory", "town_header_memory == NULL"},
    {&game_file_memory, 64 << 20, "game_file_memory", "game_file_memory == NULL"},
    {&game_header_memory, 1024, "game_header_memory", "game_header_memory == NULL"},
    {&cloud_file_memory, 64 << 20, "cloud_file_memory", "cloud_file_memory == NULL"},
    {&cloud_header_memory, 1024, "cloud_header_memory", "cloud_header_memory == NULL"},
    {&account_file_memory, 8 << 20, "account_file_memory", "account_file_memory == NULL"},
    {&account_header_memory, 1024, "account_header_memory", "account_header_memory == NULL"},
};

// A buffer that is already set stops the loop and leaves the remaining ones unallocated, instead
// of losing the old block by overwriting its pointer.
void save_memory_allocate() {
  for (const save_buffer_entry &entry : save_buffers_allocation_order) {
    if (!KVT_ASSERT_TEXT(*entry.pointer == NULL, entry.null_check)) return;
    *entry.pointer = (uint8_t *)kuv_malloc(entry.size, __FILE__, __LINE__, entry.name);
  }
}

// Clearing the pointer makes a second call do nothing and lets save_memory_allocate pass its null
// check again.
static void free_and_clear(uint8_t **pointer) {
  if (*pointer) kuv_free(*pointer);
  *pointer = nullptr;
}

// Has to run before memory_system_close, which would otherwise find these blocks still unfreed.
void save_memory_free() {
  free_and_clear(&game_file_memory);
  free_and_clear(&game_header_memory);
  free_and_clear(&town_file_memory);
  free_and_clear(&town_header_memory);
  free_and_clear(&cloud_file_memory);
  free_and_clear(&cloud_header_memory);
  free_and_clear(&account_file_memory);
  free_and_clear(&account_header_memory);
}

namespace {
struct save_memory_row {
  uint8_t **header;
  const char *header_name;
  uint8_t **file;
  const char *file_name;
  int32_t file_size;
};
// Indexed by save_memory_kind, so the rows must keep the order game, town, account. The cloud
// buffers have no row and cannot be fetched through save_memory_get.
const save_memory_row save_memory_rows[] = {
    {&game_header_memory, "game_header_memory", &game_file_memory, "game_file_memory", game_file_memory_size},
    {&town_header_memory, "town_header_memory", &town_file_memory, "town_file_memory", town_file_memory_size},
    {&account_header_memory, "account_header_memory", &account_file_memory, "account_file_memory",
     account_file_memory_size},
};
}  // namespace

// The result is cleared before the other checks, so a caller that ignores a false answer finds
// null pointers and size 0 rather than old values.
bool save_memory_get(int32_t kind, save_memory_buffers *out) {
  if (!KVT_ASSERT(out)) return false;
  *out = save_memory_buffers{nullptr, nullptr, 0};
  // Counted from the table: three rows accept kinds 0 to 2, and a new row widens the range by
  // itself.
  constexpr int32_t num_kinds = (int32_t)(sizeof(save_memory_rows) / sizeof(save_memory_rows[0]));
  if (!KVT_ASSERT(kind >= 0 && kind < num_kinds)) return false;
  const save_memory_row &row = save_memory_rows[kind];
  if (!KVT_ASSERT_TEXT(*row.header, row.header_name)) return false;
  if (!KVT_ASSERT_TEXT(*row.file, row.file_name)) return false;
  *out = save_memory_buffers{*row.header, *row.file, row.file_size};
  return true;
}

// ---- app modes 0 and 12 ----------------------------------------------------------------------

void appmode_init_enter() {
  kvt_srand((uint32_t)KVT_time64(nullptr));
  game_clock_reset(SDL_GetTicks());
  // Quit mode calls free_game_memory even after a failed allocation, so that hook has to cope with
  // memory that was only partly set up.
  if (!game_hooks.allocate_game_memory()) {
    set_app_mode(appmode_quit);
    return;
  }
  init_definitions();
  // Set before the switch to the splash mode, so that any later way into quit mode frees the
  // tables.
  definitions_loaded = true;
  set_app_mode(appmode_splash);
}

// Frees what the two flags say was loaded. Sounds are stopped before their data is released, and
// clearing the flags keeps a later entry from repeating those steps.
void appmode_quit_init() {
  if (game_graphics_loaded) {
    channels_stop_all();
    sounds_free_all();
    game_hooks.free_all_graphics();
  }
  if (definitions_loaded) {
    free_binary_excel_file();
    definitions_loaded = false;
  }
  game_hooks.free_game_memory();
  game_graphics_loaded = false;
}

// ---- start-up --------------------------------------------------------------------------------

static void reset_game_wide_state() {
  game_hooks.reset_game_wide_state();
  server_mode = false;
}

// Starts at 1 to skip the program name. A null entry is read as an empty argument and selects
// nothing.
static void read_command_line(int argc, char **argv) {
  for (int i = 1; i < argc; i++) {
    // Arguments longer than a safestring are cut, as every text the game keeps.
    char argument[max_string_size];
    KVT_sprintf(argument, sizeof(argument), "%s", argv && argv[i] ? argv[i] : "");
    if (gdi_argument_selects_console(argument)) server_mode = true;
  }
}

// The working folder is the install folder; "." answers on this platform.
static bool find_install_path() {
  install_path[0] = 0;
  void *key = nullptr;
  if (KVT_RegOpenKeyExW(nullptr, u"SOFTWARE\\Mirrowdel Games\\Cinderdeep", 0, 0, &key) == 0)
    return false;  // never on this platform
  wchar16 folder[max_install_path];
  if (KVT_GetCurrentDirectoryW(max_install_path, folder) == 0) return false;
  int n = 0;
  // Stops after 1022 characters, which leaves room for the closing backslash and the terminator in
  // the 1024 bytes. The folder "." becomes a dot followed by one backslash, ready for a file name
  // to be appended.
  while (folder[n] && n < max_install_path - 2) {
    install_path[n] = (char)folder[n];
    n++;
  }
  install_path[n++] = '\\';
  install_path[n] = 0;
  return true;
}

// String-table rows of the "Fatal Error" boxes shown here.
constexpr uint32_t display_size_failed_string_id = string_id_fatal_display_mode;

// A failed start-up releases everything start-up made (whichever path failed: the window and SDL
// too, and the save buffers), so only blocks that really leaked are reported as unfreed.
static int failure_exit() {
  // The log is written first, while the systems it may rely on still exist, and the memory system
  // closes last because the calls between release blocks into it. engine_start may have destroyed
  // the window already, so vro_destroy_app_window must accept a window that is gone.
  debug_log_save(true);
  vro_destroy_app_window();
  SDL_Quit();
  save_memory_free();
  free_data_excel_file();
  packfile_close();
  memory_system_close();
  return 1;
}

// Starts SDL video alone, without sound, controller or graphics engine. A failure returns at once
// and leaves the clean-up to failure_exit. The console mode is entered directly, so
// appmode_init_enter does not run and no game memory or definitions are loaded.
static bool console_start() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  cloud_service = 0;
  if (!vro_create_app_window()) return false;
  if (!vro_choose_display_size()) {
    gdi_fatal_error(display_size_failed_string_id);
    return false;
  }
  vro_apply_window_mode();
  if (!console_create_screen_buffer()) return false;
  SDL_ShowWindow(vro_main_window);
  set_app_mode(appmode_console);
  return true;
}

// Shuts down a graphics engine whose modules were started, destroys the window; answers false.
static bool engine_start_abandon() {
  vro_shutdown();
  vro_destroy_app_window();
  return false;
}

bool engine_start() {
  // Audio is started by the sound system itself, so a machine without sound still plays silent.
  if (SDL_Init(SDL_INIT_EVERYTHING & ~SDL_INIT_AUDIO) != 0) return false;
  SDL_AddEventWatch(app_background_watch, nullptr);
  cloud_service = 0;
  if (!platform_flag) platform_kind = 0;
  if (!vro_create_app_window()) return false;
  if (!vro_choose_display_size()) {
    gdi_fatal_error(display_size_failed_string_id);
    vro_destroy_app_window();
    return false;
  }
  vro_apply_window_mode();
  if (!create_device_resources()) {
    vro_destroy_app_window();
    return false;
  }
  vro_view_init();
  vro_modules_init();
  vro_rendering_surfaces_reset();
  // From here on the engine modules hold memory: a failure shuts the graphics engine down.
  if (!vro_texture_memory_rendering_surface_add(1)) return engine_start_abandon();
  channels_reset();
  int sound_error = sound_system_start();
  if (sound_error != 0) {
    // A positive result is the string id of a message to show; a negative one ends start-up
    // without a message box.
    if (sound_error > 0) {
      gdi_fatal_error((uint32_t)sound_error);
      sound_system_stop();  // releases a system that was created but did not start
    }
    return engine_start_abandon();
  }
  if (config.gamepad) controller_init();
  SDL_ShowWindow(vro_main_window);
  cursor_centre_all();
  // Does not return until the enter handlers have run on to the splash mode. If game memory could
  // not be allocated, quit mode is current here although the answer is true, and the first
  // main-loop pass then ends the loop.
  set_app_mode(appmode_init);
  return true;
}

void gdi_fatal_error(uint32_t string_id) {
  safestring text{};  // stays empty when the string table lacks the row
  safestring_create_from_id(&text, string_id);
  KVT_MessageBoxW(nullptr, text.text, u"Fatal Error", 0);
}

// The row is looked up after the events, since one of them may have changed the mode. A quit event
// does not cut the pass short: the remaining events and the frame handler still run before the
// loop is told to end.
bool gdi_main_pass() {
  SDL_Event event;
  while (__wrap_SDL_PollEvent(&event)) {
    if (app_event_dispatch(&event)) main_loop_quit = true;
  }
  const app_mode_data *row = current_mode_row();
  if (row && row->frame) row->frame();
  if (next_app_mode != -1) set_app_mode(next_app_mode);
  return main_loop_quit || current_app_mode == appmode_quit;
}

void gdi_main_loop() {
  while (!gdi_main_pass()) {
  }
}

static void shutdown() {
  // A quit that did not go through app mode 12 (no current client) still frees the game memory.
  if (current_app_mode != appmode_quit) set_app_mode(appmode_quit);
  debug_log_save(true);
  // The console start made none of these, so they are skipped for it; the steps below are common
  // to both kinds of start.
  if (!server_mode) {
    if (main_gamepad) controller_close();
    if (!system_cursor_shown) {
      SDL_ShowCursor(1);
      system_cursor_shown = true;
    }
    sound_system_stop();
    vro_shutdown();
  }
  vro_destroy_app_window();
  SDL_Quit();
  save_memory_free();
  free_data_excel_file();
  packfile_close();
  memory_system_close();
}

// The reset comes before the command line because it clears server_mode, which "-s" then sets.
// config_load precedes engine_start, which reads config.gamepad. The pack file is loaded only when
// an install path was found.
int gdi_init(int argc, char **argv) {
  reset_game_wide_state();
  read_command_line(argc, argv);
  game_graphics_loaded = false;
  definitions_loaded = false;
  assert_reset_sites();
  memory_system_reset();
  if (find_install_path()) packfile_load();
  read_data_excel_file();
  debug_log_start();
  save_memory_allocate();
  game_hooks.clients_init();
  config_load();
  bool started = server_mode ? console_start() : engine_start();
  if (!started) return failure_exit();
  gdi_main_loop();
  shutdown();
  return 0;
}
