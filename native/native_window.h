// Window, OpenGL context and SDL input wrappers of the platform layer.
//
// The game creates its window and asks about input devices only through these wrappers, so that
// the environment can override the title and position (KVT_WINDOW_TITLE, KVT_WINDOW_X,
// KVT_WINDOW_Y) and network play can record, replay or replace what the game learns about the
// mouse, keyboard and controllers. The keyboard state is kept from the key events the event pump
// passes on (SDL does not update its own state for pushed events).
//
// Use: w = __wrap_SDL_CreateWindow(title, 0, 0, 1024, 720, SDL_WINDOW_RESIZABLE);
#pragma once
#include <cstdint>

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;
typedef struct _SDL_GameController SDL_GameController;
typedef struct _SDL_Joystick SDL_Joystick;
union SDL_Event;

constexpr int native_num_keys = 512;

extern SDL_Window *KVT_window;  // the window made by __wrap_SDL_CreateWindow, or null
extern void *KVT_gl_context;    // its OpenGL context, or null
extern int frozen;              // picture hold: 0 none, 1 hold for three game passes, 2 hold outside the game

// Creates the window with an OpenGL context (swap interval 1), loads OpenGL and builds the shader
// programs. Prints "native: no OpenGL window: %s" and answers null when either fails.
SDL_Window *__wrap_SDL_CreateWindow(const char *title, int x, int y, int w, int h, uint32_t flags);
// Destroys the context and the window.
void __wrap_SDL_DestroyWindow(SDL_Window *window);
// KVT_WINDOW_X and KVT_WINDOW_Y replace x and y; answers 0.
int __wrap_SDL_SetWindowPosition(SDL_Window *window, int x, int y);
// The position of KVT_window (nothing without a window).
void KVT_native_window_position(int *x, int *y);
// A dummy surface (nothing draws through it).
SDL_Surface *__wrap_SDL_GetWindowSurface(SDL_Window *window);
int __wrap_SDL_FillRect(SDL_Surface *surface, const SDL_Rect *rect, uint32_t colour);
int __wrap_SDL_UpdateWindowSurface(SDL_Window *window);
// Sets the picture hold.
void KVT_native_freeze_picture(int on);
// 0 show, 1 hide, 2 keep the last picture (asked before presenting).
int KVT_native_hide_picture();

// Input wrappers: the input layer's answers while it is active, else the platform's own.
uint32_t __wrap_SDL_GetMouseState(int *x, int *y);
const uint8_t *__wrap_SDL_GetKeyboardState(int *count);
int16_t __wrap_SDL_GameControllerGetAxis(SDL_GameController *controller, int axis);
int __wrap_SDL_NumJoysticks();
int __wrap_SDL_IsGameController(int index);
SDL_GameController *__wrap_SDL_GameControllerOpen(int index);
SDL_Joystick *__wrap_SDL_GameControllerGetJoystick(SDL_GameController *controller);
int32_t __wrap_SDL_JoystickInstanceID(SDL_Joystick *joystick);
uint16_t __wrap_SDL_GameControllerGetVendor(SDL_GameController *controller);
const char *__wrap_SDL_GameControllerName(SDL_GameController *controller);
int __wrap_SDL_GameControllerClose(SDL_GameController *controller);

// Keeps the keyboard state from a key event (any other event is ignored).
void native_track_key_event(const SDL_Event *event);
// Resizes the game window. The offscreen video driver keeps the drawing surface at its first
// size, so there the window and its context are made again at the new size (before any drawing
// object exists); answers the window to use from then on (null when it could not be made again).
SDL_Window *KVT_native_set_window_size(SDL_Window *window, int w, int h);
