// The request to end the program that a termination signal makes. The start-up
// reads files before the message loop runs, and a menu file or a layout list
// may be gigabytes long: the readers of the menu file, the layout list and the
// icon sheets look for the request as they go and stop with EInterrupted, so
// that a signal ends even such a start-up at once.
#pragma once

// What a reader throws when it stops for the request. It is no error and no
// std::exception: the code that shows errors lets it pass.
struct EInterrupted {};

// Makes the request; safe in a signal handler.
void RequestInterruption();
bool InterruptionRequested();
// Throws EInterrupted once the request is made.
void ThrowIfInterrupted();
