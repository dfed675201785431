#include "lib/startup.h"

int main() { tiklon::app_main(); }
