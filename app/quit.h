// The one way out of the program.
#pragma once

// SDL shut down, the cleanup start-up registered (the model table), status 1.
[[noreturn]] void quit();
// Start-up names what quit frees; the floor below the models cannot.
void setQuitCleanup(void (*cleanup)());
