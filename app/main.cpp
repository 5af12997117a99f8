/*
 * Starts the program with no hook before the login window.
 */
#include "calvastoapp.h"

int main(int argc, char **argv) { return CalvastoApp::run(argc, argv); }
