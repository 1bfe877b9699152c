#pragma once

#include <cmath>
#include <cstdint>
#include <random>

// Random numbers that are the same on every platform for the same seed: the standard fixes
// mt19937_64's sequence but not its distributions', which differ between the C++ libraries of
// Linux, macOS and the browser. Random starts and simulations are repeated exactly from their seed.
class PortableRandom {
public:
    explicit PortableRandom(std::uint64_t seed) : m_engine(seed) {}

    // Uniform on [0, 1), with 53 random bits.
    double uniform() { return double(m_engine() >> 11) * 0x1.0p-53; }

    // Standard normal, by the Box-Muller transform.
    double normal()
    {
        if (m_hasSpare) {
            m_hasSpare = false;
            return m_spare;
        }
        const double u = 1.0 - uniform(); // in (0, 1]: its logarithm is finite
        const double v = uniform();
        const double radius = std::sqrt(-2.0 * std::log(u));
        constexpr double kTwoPi = 6.283185307179586476925286766559;
        m_spare = radius * std::sin(kTwoPi * v);
        m_hasSpare = true;
        return radius * std::cos(kTwoPi * v);
    }

    // Chi-square with `degrees` degrees of freedom (above 0): twice a gamma variate of shape
    // degrees / 2, by Marsaglia and Tsang's method (2000), which costs the same for any shape.
    double chiSquare(double degrees)
    {
        const double shape = degrees / 2;
        // Below 1, a variate of shape + 1 scaled by a uniform's power (Marsaglia and Tsang, section 6).
        const double boost = shape < 1 ? std::pow(1.0 - uniform(), 1 / shape) : 1;
        const double d = (shape < 1 ? shape + 1 : shape) - 1.0 / 3;
        const double c = 1 / std::sqrt(9 * d);
        for (;;) {
            const double x = normal();
            double v = 1 + c * x;
            if (v <= 0)
                continue;
            v = v * v * v;
            const double u = 1.0 - uniform();
            if (u < 1 - 0.0331 * x * x * x * x || std::log(u) < 0.5 * x * x + d * (1 - v + std::log(v)))
                return 2 * d * v * boost;
        }
    }

private:
    std::mt19937_64 m_engine;
    double m_spare = 0;
    bool m_hasSpare = false;
};
