/*
 * Random draws that would repeat on every run unless seedFromClock comes first.
 */
#include "game/ClockSeededRandom.h"

#include <chrono>

void ClockSeededRandom::seedFromClock()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    // The engine uses only 32 seed bits, so the upper half is folded in.
    m_engine.seed(static_cast<std::mt19937::result_type>(now ^ (now >> 32)));
}

int ClockSeededRandom::draw0to5() { return m_zeroToFive(m_engine); }
