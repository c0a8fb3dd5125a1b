/*
 * Draws a grid of tile numbers by finding each one's picture in the tile sets. Drawing reads the
 * number of a cell, turns it into a frame cut from a sheet and skips the cell when that frame is
 * empty.
 */
#include "platform/engine/tilemap/TileLayer.h"

#include "platform/engine/render/Renderer.h"

#include <algorithm>

namespace engine {

TileLayer::TileLayer(int columns, int rows, Size tileSize, std::vector<unsigned> tiles, std::vector<TileSet> tileSets)
    : columns_(columns), rows_(rows), tileSize_(tileSize), tiles_(std::move(tiles)), tileSets_(std::move(tileSets))
{
    // Missing tiles become 0, so an empty list makes an empty layer and getTile can index every
    // cell inside.
    tiles_.resize(size_t(columns) * size_t(rows));
    setSize({float(columns) * tileSize.width, float(rows) * tileSize.height});
}

unsigned TileLayer::getTile(int column, int row) const
{
    const bool inside = column >= 0 && column < columns_ && row >= 0 && row < rows_;
    return inside ? tiles_[size_t(row * columns_ + column)] : 0;
}

SpriteFrame TileLayer::frameOf(unsigned tile) const
{
    // Searches from the back, so the sets must ascend by firstTile: with sets from 1 and 101, tile
    // 105 is index 4 of the second.
    const auto set = std::find_if(tileSets_.rbegin(), tileSets_.rend(),
                                  [tile](const TileSet& set) { return set.firstTile <= tile; });
    if (set == tileSets_.rend() || !set->sheet || set->tileSize.isEmpty())
        return {};
    const unsigned columns = std::max(1u, unsigned(set->sheet.getSize().width / set->tileSize.width));
    const unsigned index = tile - set->firstTile;
    const Vec2 corner(float(index % columns) * set->tileSize.width, float(index / columns) * set->tileSize.height);
    return corner.y < set->sheet.getSize().height ? set->sheet.cell({corner, set->tileSize}) : SpriteFrame();
}

void TileLayer::draw(Renderer& renderer, const DrawState& state)
{
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            // Row 0 is the top one while y runs up: of 3 rows it lies 2 tile heights above the
            // bottom.
            const Vec2 corner(float(column) * tileSize_.width, float(rows_ - 1 - row) * tileSize_.height);
            if (const SpriteFrame frame = frameOf(getTile(column, row)))
                renderer.drawFrame(frame, {corner, frame.getSize()}, state);
        }
    }
}

} // namespace engine
