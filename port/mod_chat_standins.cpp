// Stand-in for the chat until network play provides it: nothing is typed, taken or shown.
#include "mod_chat.h"

void KVT_chat_frame() {}
int KVT_chat_event(const SDL_Event *) { return 0; }
void KVT_chat_received(const char *, int) {}
void KVT_chat_reset() {}
