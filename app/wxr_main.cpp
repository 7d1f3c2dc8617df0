// The filter program `wxr`.
#include "app/filter_program.h"

int main(int argc, char** argv) { return wxr::FilterMain(argc, argv); }
