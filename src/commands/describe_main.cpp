// scalvue-describe: prints the descriptions of the native commands, their types and the change
// events as one JSON document, for the web UI's contract test.

#include "commands/descriptions.hpp"

#include <iostream>

int main() {
    std::cout << scalvue::commands::descriptions::to_json().dump(2) << '\n';
    std::cout.flush();
    return std::cout ? 0 : 1;
}
