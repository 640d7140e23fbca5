// Missiles: removal of the missiles flagged for deletion.
#pragma once

// Frees every missile flagged for deletion.
void missiles_delete_flagged();
