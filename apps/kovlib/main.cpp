// kovlib: command-line tool over the library kernel.
#include <iostream>

#include "KovlibCli.h"

int main(int argc, char** argv) { return kovlib::runKovlib(argc, argv, std::cout, std::cerr); }
