// Neighbour search for the particle solver: particles are sorted by the
// square cell of side `reach` that holds them, and each cell is compared
// with itself and four of its neighbours (right, and the three below), so
// every close pair is met exactly once. Cost: a sort plus one binary search
// per cell, near linear in the particle count for an even spread.
#include <math.h>

#include <algorithm>

#include "runner/physics/Physics_Internal.h"

namespace {

// Cell coordinates are clamped to this range so a particle far away (or a
// tiny reach) cannot overflow the integer cell number ...
constexpr double kMaxCell = 1.0e9;
// ... and shifted by this before they go into a key, so neighbouring
// columns have neighbouring keys on both sides of column 0.
constexpr int64_t kCellBias = int64_t(1) << 30;

struct Proxy {
    uint64_t key;   // cell row in the high word, column in the low word
    int32_t index;  // particle index
};

struct Cell {
    uint64_t key;
    int32_t begin, end;  // range of the sorted proxies
};

int32_t CellCoordinate(float v, float reach) {
    const double c = floor(double(v) / double(reach));
    if (!(c > -kMaxCell)) return int32_t(-kMaxCell);  // also NaN
    if (c > kMaxCell) return int32_t(kMaxCell);
    return int32_t(c);
}

void TryPair(const std::vector<PhysicsParticle>& particles, int32_t i, int32_t j, float reach,
             std::vector<ParticleContact>* out) {
    const b2Vec2 d = particles[size_t(j)].position - particles[size_t(i)].position;
    const float distSq = b2Dot(d, d);
    if (!(distSq < reach * reach)) return;
    ParticleContact c;
    c.a = std::min(i, j);
    c.b = std::max(i, j);
    const float dist = sqrtf(distSq);
    c.weight = 1.0f - dist / reach;
    // Particles on one spot get an arbitrary but fixed direction apart.
    c.normal = dist > b2_epsilon ? (1.0f / dist) * d : b2Vec2(0, 1);
    if (c.a != i) c.normal = -c.normal;
    out->push_back(c);
}

uint64_t Key(int32_t column, int32_t row) {
    return uint64_t(row + kCellBias) << 32 | uint64_t(column + kCellBias);
}

// The first cell whose key is not below the key.
std::vector<Cell>::const_iterator FirstFrom(const std::vector<Cell>& cells, uint64_t key) {
    return std::lower_bound(cells.begin(), cells.end(), key, [](const Cell& c, uint64_t k) { return c.key < k; });
}

void PairCells(const std::vector<PhysicsParticle>& particles, const std::vector<Proxy>& proxies, const Cell& a,
               const Cell& b, float reach, std::vector<ParticleContact>* out) {
    for (int32_t i = a.begin; i < a.end; ++i) {
        for (int32_t j = b.begin; j < b.end; ++j) {
            TryPair(particles, proxies[size_t(i)].index, proxies[size_t(j)].index, reach, out);
        }
    }
}

}  // namespace

void ParticleGrid_FindPairs(const std::vector<PhysicsParticle>& particles, float reach,
                            std::vector<ParticleContact>* out) {
    out->clear();
    if (particles.size() < 2 || !(reach > 0)) return;
    std::vector<Proxy> proxies(particles.size());
    for (size_t i = 0; i < particles.size(); ++i) {
        const b2Vec2 p = particles[i].position;
        proxies[i] = {Key(CellCoordinate(p.x, reach), CellCoordinate(p.y, reach)), int32_t(i)};
    }
    std::sort(proxies.begin(), proxies.end(), [](const Proxy& a, const Proxy& b) { return a.key < b.key; });
    std::vector<Cell> cells;
    for (int32_t i = 0; i < int32_t(proxies.size()); ++i) {
        if (cells.empty() || cells.back().key != proxies[size_t(i)].key) cells.push_back({proxies[size_t(i)].key, i, i});
        cells.back().end = i + 1;
    }
    for (auto cell = cells.begin(); cell != cells.end(); ++cell) {
        const int32_t column = int32_t(int64_t(uint32_t(cell->key)) - kCellBias);
        const int32_t row = int32_t(int64_t(cell->key >> 32) - kCellBias);
        for (int32_t i = cell->begin; i < cell->end; ++i) {
            for (int32_t j = i + 1; j < cell->end; ++j) {
                TryPair(particles, proxies[size_t(i)].index, proxies[size_t(j)].index, reach, out);
            }
        }
        // The cell to the right follows this one when it exists.
        const auto right = cell + 1;
        if (right != cells.end() && right->key == Key(column + 1, row)) PairCells(particles, proxies, *cell, *right, reach, out);
        // The three cells below are neighbours in key order.
        const uint64_t last = Key(column + 1, row + 1);
        for (auto below = FirstFrom(cells, Key(column - 1, row + 1)); below != cells.end() && below->key <= last; ++below) {
            PairCells(particles, proxies, *cell, *below, reach, out);
        }
    }
}
