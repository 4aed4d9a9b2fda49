// The program: installs the log, then builds and runs the application until its window closes.

#include "startup/run.hpp"

int main() {
    return scalvue::startup::run_program();
}
