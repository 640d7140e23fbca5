// Chat between the two copies of a session: what the lockstep exchange hands it each pass, each
// local event and each received 'M' message.
#pragma once
#include <cstdint>

union SDL_Event;

// Once per event pass while a session runs (before the local events are taken).
void KVT_chat_frame();
// Offers a local event to the chat: 1 when the chat takes it (it is then not filed as input).
int KVT_chat_event(const SDL_Event *event);
// A chat text of length bytes (1..255, no terminator) from the other copy.
void KVT_chat_received(const char *text, int length);
// Forgets the typing and the messages (a session's start).
void KVT_chat_reset();
