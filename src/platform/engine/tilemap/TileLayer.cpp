#include "platform/engine/tilemap/TileLayer.h"

#include "platform/engine/render/Renderer.h"

#include <algorithm>

namespace engine {

TileLayer::TileLayer(int columns, int rows, Size tileSize, std::vector<unsigned> tiles, std::vector<TileSet> tileSets)
    : _columns(columns), _rows(rows), _tileSize(tileSize), _tiles(std::move(tiles)), _tileSets(std::move(tileSets))
{
    _tiles.resize(size_t(columns) * size_t(rows));
    setSize({float(columns) * tileSize.width, float(rows) * tileSize.height});
}

unsigned TileLayer::getTile(int column, int row) const
{
    const bool inside = column >= 0 && column < _columns && row >= 0 && row < _rows;
    return inside ? _tiles[size_t(row * _columns + column)] : 0;
}

SpriteFrame TileLayer::frameOf(unsigned tile) const
{
    const auto set = std::find_if(_tileSets.rbegin(), _tileSets.rend(),
                                  [tile](const TileSet& set) { return set.firstTile <= tile; });
    if (set == _tileSets.rend() || !set->sheet || set->tileSize.isEmpty())
        return {};
    const unsigned columns = std::max(1u, unsigned(set->sheet.getSize().width / set->tileSize.width));
    const unsigned index = tile - set->firstTile;
    const Vec2 corner(float(index % columns) * set->tileSize.width, float(index / columns) * set->tileSize.height);
    return corner.y < set->sheet.getSize().height ? set->sheet.cell({corner, set->tileSize}) : SpriteFrame();
}

void TileLayer::draw(Renderer& renderer, const DrawState& state)
{
    for (int row = 0; row < _rows; ++row) {
        for (int column = 0; column < _columns; ++column) {
            const Vec2 corner(float(column) * _tileSize.width, float(_rows - 1 - row) * _tileSize.height);
            if (const SpriteFrame frame = frameOf(getTile(column, row)))
                renderer.drawFrame(frame, {corner, frame.getSize()}, state);
        }
    }
}

} // namespace engine
