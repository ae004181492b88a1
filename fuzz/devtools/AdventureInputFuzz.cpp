// Lines typed into the hidden adventure: any sequence of lines plays without harm, and a game
// that ended asks until it is answered.
#include "devtools/modconsole/TextAdventure.h"

#include "support/FuzzCheck.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UI::TextAdventure game;
    game.Process(String("look")); // before any game: no table, no room
    game.Start();
    std::string line;
    for (size_t i = 0; i <= size; ++i) {
        if (i < size && data[i] != '\n' && data[i] != 0) {
            line.push_back(char(data[i]));
            continue;
        }
        game.Process(String(line.c_str()));
        line.clear();
        if (!game.IsActive())
            game.Start();
    }
    return 0;
}
