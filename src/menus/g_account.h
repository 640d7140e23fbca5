// Account check and save conversion (app mode 13): checks or creates the account file and
// converts older one-file saves, then opens the main menu.
#pragma once

// Binds the handlers of app mode 13. Called by KVT_image_init.
void g_account_image_init();
void appmode_account_init();
void appmode_account_exit();
void appmode_account_frame();
