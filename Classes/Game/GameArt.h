// Small helpers the game's layers share: catalogue animations run forever or
// once, digit labels cut from a catalogue sheet, and the game's random source
// (seeded from the clock, or fixed by tests and benchmarks).
#pragma once

#include <cstdint>
#include <string>

namespace eng {
class Action;
class Animate;
class CharMapLabel;
class Node;
class Sprite;
}  // namespace eng

namespace gameart {

// The catalogue animation `name` ("Animation fish3") run forever on `node`
// under `tag`; null (nothing run) when the entry or its picture is missing.
eng::Action* RunForever(eng::Node* node, const std::string& name, int tag = -1);
// The catalogue animation as an action of one run, or null.
eng::Animate* Once(const std::string& name);
// A sprite running the catalogue animation forever (a bare sprite when the
// entry is missing).
eng::Sprite* AnimatedSprite(const std::string& name);
// Digits of a catalogue sheet (its cells hold '0'..'9'); null when the entry
// or its picture is missing.
eng::CharMapLabel* Digits(const std::string& sheet, const std::string& text);
// printf into a std::string.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace gameart

// The game's pseudo-random numbers (non-negative); the first use seeds from
// the clock unless a seed was set.
int GameRandom();
void SeedGameRandom(uint32_t seed);
