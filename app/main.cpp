#include <malloc.h>

#include "calvastoapp.h"

int main(int argc, char **argv) {
  // Printing a long report frees and takes back large blocks on every page: kept by the process,
  // they are not handed back to the system and faulted in again each time.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
  return CalvastoApp::run(argc, argv);
}
