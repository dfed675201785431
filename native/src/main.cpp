/*
 * Hands control to the library's app_main, which does not return.
 */
#include "lib/startup.h"

int main() { tiklon::lib::app_main(); }
