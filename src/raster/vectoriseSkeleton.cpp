/*
 * Thins the ink map to an 8-connected skeleton a pixel wide, then cuts that skeleton into runs.
 * Thinning repeats Zhang and Suen's two sub-passes until a round removes nothing, then clears
 * staircase corners; each listed cell's 3×3 neighbourhood is looked up in 512-entry tables built
 * from 256-entry tables on neighbour codes. Tracing works on the thinned map in place: it marks
 * cells with three or more inked neighbours as junctions and followed cells as visited, so it
 * expects thinned cells of 1 and leaves the map no longer only 0 and 1.
 */
#include "raster/vectoriseSkeleton.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>

namespace raster::vectorising {

namespace {

// Neighbours around a cell, clockwise from north; bit k of a cell's code is
// neighbour k.
std::array<std::ptrdiff_t, 8> ring(std::ptrdiff_t row)
{
    // With `row` the distance between vertically adjacent cells, row 100 gives north -100, east 1,
    // south 100 and west -1; each diagonal adds two of these.
    return {-row, -row + 1, 1, row + 1, row, row - 1, -1, -row - 1};
}

inline int codeOf(const std::uint8_t* cells, std::size_t at, const std::array<std::ptrdiff_t, 8>& around)
{
    const std::uint8_t* c = cells + at;
    auto set = [&](std::size_t k) { return c[around[k]] != 0 ? 1 : 0; };
    return set(0) | set(1) << 1 | set(2) << 2 | set(3) << 3 | set(4) << 4 | set(5) << 5 | set(6) << 6 | set(7) << 7;
}

// k & 7 wraps round the ring, so bit(code, 8) reads north again and the loops over k + 1 or k + 2
// close the circle.
bool bit(int code, int k) { return ((code >> (k & 7)) & 1) != 0; }

// Zhang and Suen's two sub-passes: which neighbourhoods lose their middle cell.
std::array<std::array<bool, 256>, 2> thinningTable()
{
    std::array<std::array<bool, 256>, 2> table{};
    for (int code = 0; code < 256; ++code) {
        // count is how many neighbours are ink, and rises how many times, going clockwise, an
        // empty neighbour is followed by an inked one; rises == 1 means the inked neighbours form
        // one arc, so removing the middle splits nothing.
        const int count = std::popcount(static_cast<unsigned>(code));
        int rises = 0;
        for (int k = 0; k < 8; ++k)
            rises += !bit(code, k) && bit(code, k + 1) ? 1 : 0;
        const bool n = bit(code, 0), e = bit(code, 2), s = bit(code, 4), w = bit(code, 6);
        const bool common = count >= 2 && count <= 6 && rises == 1;
        // The two sub-passes forbid different triples of edge neighbours, so each peels a
        // different side of a stroke.
        table[0][static_cast<std::size_t>(code)] = common && !(n && e && s) && !(e && s && w);
        table[1][static_cast<std::size_t>(code)] = common && !(n && e && w) && !(n && s && w);
    }
    return table;
}

// A cell whose removal keeps its neighbours connected and that is no end:
// the corners of a staircase the thinning leaves two cells thick.
std::array<bool, 256> needlessTable()
{
    std::array<bool, 256> table{};
    for (int code = 0; code < 256; ++code) {
        int connectivity = 0;
        for (int k = 0; k < 8; k += 2) {
            // Connectivity counts, for each edge neighbour that is empty, one unless the diagonal
            // and edge neighbour after it are empty too. With only north and east inked, k = 0 and
            // 2 give 0, k = 4 gives 0 as south, south-west and west are empty, and k = 6 gives 1
            // as north is ink: total 1 with two neighbours, so that corner cell is needless.
            const bool a = !bit(code, k), b = !bit(code, k + 1), c = !bit(code, k + 2);
            connectivity += (a ? 1 : 0) - (a && b && c ? 1 : 0);
        }
        table[static_cast<std::size_t>(code)] = connectivity == 1 && std::popcount(static_cast<unsigned>(code)) >= 2;
    }
    return table;
}

// During the thinning every cell is 0 or 1: the three cells of a row about
// a cell are read as one word and gathered into three bits by one
// multiplication, bit k the cell k - 1 across. The map ends in a few bytes
// of paper for the word read past its last cell.
static_assert(std::endian::native == std::endian::little);

inline unsigned threeOf(const std::uint8_t* left)
{
    std::uint32_t word = 0;
    std::memcpy(&word, left, sizeof word);
    // 0x4081 is 1 + 2^7 + 2^14: the low bits of bytes 0, 1 and 2 (bits 0, 8 and 16) land on bits
    // 14, 15 and 16, no other product reaches those bits or carries, and the shift leaves left,
    // middle and right in bits 0 to 2. Only each byte's low bit is read.
    return ((word & 0x010101u) * 0x4081u >> 14) & 7u;
}

inline std::size_t rowsOf(const std::uint8_t* cells, std::size_t at, std::size_t row)
{
    const std::uint8_t* c = cells + at;
    // Bits 0 to 2 are the row above, 3 to 5 the cell's own row with the cell at bit 4, and 6 to 8
    // the row below, each left to right.
    return threeOf(c - row - 1) | threeOf(c - 1) << 3 | threeOf(c + row - 1) << 6;
}

// The neighbourhood code (bit k neighbour k of ring()) of rowsOf's nine bits.
int codeOfRows(std::size_t rows)
{
    auto bitAt = [&](int k) { return static_cast<int>((rows >> k) & 1); };
    // Bit 4, the middle cell, is never read, so a table gives the same answer whether the middle
    // is 0 or 1.
    return bitAt(1) | bitAt(2) << 1 | bitAt(5) << 2 | bitAt(8) << 3 | bitAt(7) << 4 | bitAt(6) << 5 | bitAt(3) << 6 |
           bitAt(0) << 7;
}

// A table on codes read as one on rowsOf's nine bits.
std::array<bool, 512> byRows(const std::array<bool, 256>& byCode)
{
    std::array<bool, 512> table{};
    for (std::size_t rows = 0; rows < 512; ++rows)
        table[rows] = byCode[static_cast<std::size_t>(codeOfRows(rows))];
    return table;
}

}  // namespace

bool thin(InkMap& ink, std::vector<std::size_t>& inked, const std::function<bool()>& keepGoing)
{
    // Built once, on the first call.
    static const auto codes = thinningTable();
    static const std::array<std::array<bool, 512>, 2> table{byRows(codes[0]), byRows(codes[1])};
    static const auto needless = byRows(needlessTable());
    const auto row = static_cast<std::size_t>(ink.rowLength());
    std::uint8_t* cells = ink.cells.data();
    std::vector<std::size_t> doomed;
    bool changed = true;
    while (changed) {
        changed = false;
        for (std::size_t pass = 0; pass < 2; ++pass) {
            // A whole sub-pass is judged before any cell is cleared, so every decision in it sees
            // the picture as the sub-pass found it, the parallel removal Zhang and Suen's
            // conditions assume.
            doomed.clear();
            for (const std::size_t at : inked)
                if (table[pass][rowsOf(cells, at, row)])
                    doomed.push_back(at);
            for (const std::size_t at : doomed)
                cells[at] = 0;
            changed = changed || !doomed.empty();
        }
        // Cells deep inside stay listed until they reach the border.
        std::erase_if(inked, [&](std::size_t at) { return cells[at] == 0; });
        // Asked once per round; on stopping, the map is left part-thinned and the corner tidying
        // below is skipped.
        if (keepGoing && !keepGoing())
            return false;
    }
    // Cells are cleared in place one at a time, so each later lookup already sees the corners
    // removed before it; `inked` keeps listing the cleared ones.
    for (const std::size_t at : inked)
        if (needless[rowsOf(cells, at, row)])
            cells[at] = 0;
    return true;
}

namespace {

// Thinned skeleton cells are 1; junction cells become 3 and followed cells 4, all nonzero so
// neighbours() and the junction count still see them.
constexpr std::uint8_t path = 1;
constexpr std::uint8_t junction = 3;
constexpr std::uint8_t visited = 4;

class Tracer {
public:
    Tracer(InkMap& ink, const std::vector<std::size_t>& cells) : ink(ink), around(ring(ink.rowLength()))
    {
        // Only listed cells that survived thinning take part.
        for (const std::size_t at : cells)
            if (ink.cells[at] != 0)
                skeleton.push_back(at);
        for (const std::size_t at : skeleton)
            if (std::popcount(static_cast<unsigned>(codeOf(ink.cells.data(), at, around))) >= 3)
                ink.cells[at] = junction;
        // Touching junction cells are merged into one junction, numbered in the order first met.
        for (const std::size_t at : skeleton)
            if (ink.cells[at] == junction && !junctionOf.contains(at))
                groupJunction(at);
    }

    Skeleton trace()
    {
        // From every junction, then from free ends, then the loops left.
        for (const std::size_t at : skeleton)
            if (ink.cells[at] == junction)
                for (const std::ptrdiff_t step : around)
                    if (ink.cells[at + static_cast<std::size_t>(step)] == path)
                        follow(at, at + static_cast<std::size_t>(step));
        // A free end has at most one inked neighbour; one with none becomes a one-point run.
        for (const std::size_t at : skeleton)
            if (ink.cells[at] == path && neighbours(at) <= 1)
                startAtEnd(at);
        // Path cells still unvisited lie on loops without junction or end; each is started at its
        // first listed cell.
        for (const std::size_t at : skeleton)
            if (ink.cells[at] == path)
                startAtEnd(at);
        return std::move(result);
    }

private:
    int neighbours(std::size_t at) const
    {
        int count = 0;
        for (const std::ptrdiff_t step : around)
            count += ink.cells[at + static_cast<std::size_t>(step)] != 0 ? 1 : 0;
        return count;
    }

    // Marking cells in junctionOf as they are pushed keeps any cell from being pushed twice. The
    // middle is the mean of the cells' centres, e.g. (2, 5) and (3, 5) give (2.5, 5).
    void groupJunction(std::size_t start)
    {
        const int id = static_cast<int>(result.junctions.size());
        snap::Vec sum{};
        int count = 0;
        std::vector<std::size_t> stack{start};
        junctionOf[start] = id;
        while (!stack.empty()) {
            const std::size_t at = stack.back();
            stack.pop_back();
            sum = sum + ink.centreOf(at);
            ++count;
            for (const std::ptrdiff_t step : around) {
                const std::size_t next = at + static_cast<std::size_t>(step);
                if (ink.cells[next] == junction && !junctionOf.contains(next)) {
                    junctionOf[next] = id;
                    stack.push_back(next);
                }
            }
        }
        result.junctions.push_back(sum * (1.0 / count));
    }

    // The next unvisited path cell or junction after `at`, coming from `before`.
    std::optional<std::size_t> nextOf(std::size_t at, std::size_t before, std::size_t first) const
    {
        // Edge neighbours (even k) are tried before diagonals. Any path cell wins at once; a
        // junction, or the visited cell `first`, is returned only when no path cell is next.
        std::optional<std::size_t> junctionNext;
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t k = static_cast<std::size_t>(pass); k < 8; k += 2) {
                const std::size_t next = at + static_cast<std::size_t>(around[k]);
                if (next == before)
                    continue;
                if (ink.cells[next] == path)
                    return next;
                if (ink.cells[next] == junction && !junctionNext)
                    junctionNext = next;
                if (next == first && ink.cells[next] == visited && !junctionNext)
                    junctionNext = next;
            }
        return junctionNext;
    }

    void follow(std::size_t from, std::size_t first)
    {
        SkeletonRun run;
        run.from = junctionOf.count(from) ? junctionOf.at(from) : -1;
        if (run.from >= 0)
            run.pixels.push_back(ink.centreOf(from));
        std::size_t before = from;
        std::size_t at = first;
        // `start` is the first cell the run owns: the cell after the junction, or the end cell
        // that startAtEnd has already marked visited.
        const std::size_t start = run.from >= 0 ? first : from;
        while (true) {
            run.pixels.push_back(ink.centreOf(at));
            // Junction cells are never marked visited, so many runs can end at one.
            if (ink.cells[at] == junction) {
                run.to = junctionOf.at(at);
                break;
            }
            // Visited cells keep a run from being traced again from its other junction or by the
            // later passes.
            ink.cells[at] = visited;
            const std::optional<std::size_t> next = nextOf(at, before, start);
            if (!next)
                break;
            // More than two pixels are needed to close: an L of three cells has no free end, yet
            // its walk meets its start after two pixels and stops as an open run.
            if (*next == start && run.from < 0 && run.pixels.size() > 2) {
                run.closed = true;
                break;
            }
            // Only the start cell comes back visited; a run too short to close, or begun at a
            // junction, stops here.
            if (ink.cells[*next] == visited)
                break;
            before = at;
            at = *next;
        }
        result.runs.push_back(std::move(run));
    }

    void startAtEnd(std::size_t at)
    {
        ink.cells[at] = visited;
        std::optional<std::size_t> next = nextOf(at, at, at);
        if (!next) {
            // No neighbour: an isolated pixel becomes a one-point run with no junctions.
            result.runs.push_back({{ink.centreOf(at)}, -1, -1, false});
            return;
        }
        follow(at, *next);
        std::vector<snap::Vec>& pixels = result.runs.back().pixels;
        // follow records a starting cell only when it is a junction, so the end cell's centre goes
        // in front here.
        pixels.insert(pixels.begin(), ink.centreOf(at));
    }

    InkMap& ink;
    std::array<std::ptrdiff_t, 8> around;
    std::vector<std::size_t> skeleton;
    std::unordered_map<std::size_t, int> junctionOf;
    Skeleton result;
};

}  // namespace

Skeleton skeletonRuns(InkMap& ink, const std::vector<std::size_t>& cells) { return Tracer(ink, cells).trace(); }

}  // namespace raster::vectorising
