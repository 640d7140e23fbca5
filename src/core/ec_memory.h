// Tracked allocation: every allocation of the game logic goes through one table of at most
// 8192 live blocks with the source file, line and an information text of each, so blocks still
// live at exit are reported and the network layer can snapshot the live game heap.
//
// Use: p = (thing *)KUV_MALLOC(sizeof(thing), "things"); ... kuv_free(p);
// The memory comes zero-filled from the system: do not clear it again by hand. A big table's
// pages then cost nothing until they are first written.
#pragma once
#include "core/ec_types.h"

constexpr int memory_hash_tbl_size = 8192;
// The largest block kuv_malloc can be asked for (its size is an int). Sizes computed from file
// fields are checked against it before they are computed in int.
constexpr int64_t max_tracked_allocation_size = 0x7FFFFFFF;

#define KUV_MALLOC(size, info) kuv_malloc((size), __FILE__, __LINE__, (info))

// Zero-filled memory recorded in the table, or null (with an assertion) when full or out of memory.
void *kuv_malloc(int size, const char *file, int line, const char *info);
// Releases a block from kuv_malloc; an unknown pointer reports an assertion and changes nothing.
void kuv_free(void *pointer);
// Reports every block still live (one message-box line each).
void memory_system_close();
// Clears the allocation table (start-up).
void memory_system_reset();
// Live block count and total bytes.
int memory_num_allocations();
int memory_allocated_bytes_total();

// Whether allocation slot (0..8191) holds a live block; its address and recorded size go to the
// pointers given (either may be null).
bool memory_slot_live(int slot, void **block, int *size);
// The information text and source line of a live slot as narrow text ("info (file:line)", units
// of 128 or more as '?'); an empty text for a slot that is not live.
void memory_slot_describe(int slot, char *text, size_t text_size);

// Sets n bytes at p (inside one block) to zero and hands the whole pages among them back to the
// system: they read as zero and cost no memory until written again. For a work buffer whose
// contents are dead between uses.
void memory_release_pages(void *p, size_t n);

// Hands every whole free page of the C heap back to the system: memory freed by a phase (the
// loading of a world, the textures of a screen left) then costs nothing until used again. Called
// at each change of app mode.
void memory_trim_system_heap();

// System allocation beneath the tracked allocator: zero-filled, at least one byte.
void *kvt_malloc(size_t size);
// The input layer's heap hooks (native/native_start_state.cpp): a zero-filled block (1 byte for
// size 0) or null; a block of the recorded start state is only marked released, never freed.
void *KVT_game_malloc(size_t size);
void KVT_game_free(void *block);
