/*
 * Turns a pixel mask into rectangles by counting pixels per cell, flood filling cells into areas,
 * dropping small areas and merging the cells of the rest. After the first stage only cells are
 * visited; their bounds carry the exact pixel edges through to the result. The limit counts
 * rectangles, not areas, so one ragged area can use up much of the list.
 */
#include "figures/ink_regions.hpp"

#include <algorithm>
#include <limits>

namespace veltrine::separations {

namespace {

// A page with more separate over-limit areas than this has a problem all
// over; the largest are listed and the list says it is cut short.
constexpr std::size_t region_limit = 256;

struct Cell {
    std::size_t count = 0; // set pixels
    // Starts inside out, so the first pixel included sets all four edges.
    PixelRect bounds{std::numeric_limits<std::size_t>::max(),
                     std::numeric_limits<std::size_t>::max(), 0, 0};
};

void include(PixelRect& bounds, const PixelRect& other) {
    bounds.x0 = std::min(bounds.x0, other.x0);
    bounds.y0 = std::min(bounds.y0, other.y0);
    bounds.x1 = std::max(bounds.x1, other.x1);
    bounds.y1 = std::max(bounds.y1, other.y1);
}

struct Area {
    std::size_t count = 0;
    std::vector<std::size_t> cells;
};

} // namespace

MaskRegions mask_regions(std::span<const std::uint8_t> mask, std::size_t width, std::size_t height,
                         std::size_t cell, std::size_t min_pixels) {
    MaskRegions result;
    // A cell size of 0 would divide by zero below.
    cell = std::max<std::size_t>(cell, 1);
    // Rounded up so that a partial cell covers the remainder: 105 pixels in cells of 10 make 11
    // columns, the last 5 pixels wide.
    const std::size_t columns = (width + cell - 1) / cell;
    const std::size_t rows = (height + cell - 1) / cell;
    std::vector<Cell> cells(columns * rows);
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            if (mask[y * width + x] == 0) {
                continue;
            }
            Cell& target = cells[(y / cell) * columns + x / cell];
            ++target.count;
            // Right and bottom edges are exclusive: a lone pixel at 3, 5 gives 3, 5, 4, 6.
            include(target.bounds, PixelRect{x, y, x + 1, y + 1});
        }
    }
    // Areas: cells joined through their sides and corners.
    std::vector<std::size_t> area_of(cells.size(), std::numeric_limits<std::size_t>::max());
    std::vector<Area> areas;
    std::vector<std::size_t> stack;
    for (std::size_t start = 0; start < cells.size(); ++start) {
        if (cells[start].count == 0 || area_of[start] != std::numeric_limits<std::size_t>::max()) {
            continue;
        }
        Area area;
        // Cells are marked when pushed, not when popped, so one reached from several neighbours is
        // counted once.
        area_of[start] = areas.size();
        stack.push_back(start);
        while (!stack.empty()) {
            const std::size_t at = stack.back();
            stack.pop_back();
            area.count += cells[at].count;
            area.cells.push_back(at);
            const std::size_t cx = at % columns;
            const std::size_t cy = at / columns;
            // Clamped at the grid's edges, since 0 - 1 would wrap round.
            for (std::size_t ny = cy == 0 ? 0 : cy - 1; ny <= std::min(cy + 1, rows - 1); ++ny) {
                for (std::size_t nx = cx == 0 ? 0 : cx - 1; nx <= std::min(cx + 1, columns - 1);
                     ++nx) {
                    const std::size_t next = ny * columns + nx;
                    if (cells[next].count > 0 &&
                        area_of[next] == std::numeric_limits<std::size_t>::max()) {
                        area_of[next] = areas.size();
                        stack.push_back(next);
                    }
                }
            }
        }
        areas.push_back(std::move(area));
    }
    // From here the numbers in area_of no longer match the positions in areas.
    std::erase_if(areas, [&](const Area& area) { return area.count < min_pixels; });
    // Largest first, so the limit cuts off the smallest areas; equal ones keep their scan order.
    std::ranges::stable_sort(areas, [](const Area& a, const Area& b) { return a.count > b.count; });
    for (Area& area : areas) {
        // Runs of cells along each row, then runs of equal span stacked.
        std::ranges::sort(area.cells);
        struct Run {
            std::size_t row, first, last;
            PixelRect bounds;
        };
        std::vector<Run> runs;
        for (const std::size_t at : area.cells) {
            const std::size_t cx = at % columns;
            const std::size_t cy = at / columns;
            if (!runs.empty() && runs.back().row == cy && runs.back().last + 1 == cx) {
                runs.back().last = cx;
                include(runs.back().bounds, cells[at].bounds);
            } else {
                runs.push_back(Run{cy, cx, cx, cells[at].bounds});
            }
        }
        std::vector<Run> stacked;
        for (const Run& run : runs) {
            // If rows 0 and 1 both span columns 2 to 4 they become one rectangle, while row 2
            // spanning 2 to 5 starts another.
            const auto above = std::ranges::find_if(stacked, [&](const Run& open) {
                return open.row + 1 == run.row && open.first == run.first && open.last == run.last;
            });
            if (above != stacked.end()) {
                // Moves the open row down so that the next row can join as well.
                above->row = run.row;
                include(above->bounds, run.bounds);
            } else {
                stacked.push_back(run);
            }
        }
        for (const Run& run : stacked) {
            // Tested before adding, so a list of exactly 256 is not marked as cut short.
            if (result.rectangles.size() == region_limit) {
                result.truncated = true;
                return result;
            }
            result.rectangles.push_back(run.bounds);
        }
    }
    return result;
}

} // namespace veltrine::separations
