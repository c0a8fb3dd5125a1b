#pragma once

#include "platform/engine/render/SpriteFrame.h"
#include "platform/engine/scene/Node.h"

namespace engine {

// One layer of a TileMap: a grid of tile numbers, row by row from the top. Tile 0 is empty.
class TileLayer : public Node {
public:
    // A sheet of tiles, numbered row by row from `firstTile`.
    struct TileSet {
        unsigned firstTile = 1;
        SpriteFrame sheet;
        Size tileSize;
    };

    TileLayer(int columns, int rows, Size tileSize, std::vector<unsigned> tiles, std::vector<TileSet> tileSets);

    // 0 outside the layer.
    unsigned getTile(int column, int row) const;

protected:
    Node* cloneSelf() const override { return make<TileLayer>(*this); }
    void draw(Renderer& renderer, const DrawState& state) override;

private:
    SpriteFrame frameOf(unsigned tile) const;

    int columns_;
    int rows_;
    Size tileSize_;
    std::vector<unsigned> tiles_;
    std::vector<TileSet> tileSets_;
};

} // namespace engine
