// The one way out of the program.
#pragma once

// SDL shut down, the cleanup start-up registered (the model table), status 1.
[[noreturn]] void quit();
// The same with another status: the demo's network run ends 0 when it raced.
[[noreturn]] void quitWithStatus(int status);
// Start-up names what quit frees; the floor below the models cannot.
void setQuitCleanup(void (*cleanup)());
