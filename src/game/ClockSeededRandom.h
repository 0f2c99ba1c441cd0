#pragma once

#include <random>

// The draw behind "Go": seeded once from the clock when the window is created, so every run of
// the program plays differently.
class ClockSeededRandom {
public:
    void seedFromClock();
    int draw0to5();

private:
    std::mt19937 m_engine;
    std::uniform_int_distribution<int> m_zeroToFive{0, 5};
};
