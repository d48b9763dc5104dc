#pragma once
namespace engine {
class Engine;
class Node;
}  // namespace engine

namespace stall {

// Asks the stall board on `sellNode` to recompute every slot's price and cycle, so a buff that
// just started or ended shows on the stalls at once. A missing board is logged, not fatal.
void RefreshStallBuffs(engine::Engine& engine, engine::Node* sellNode);

}  // namespace stall
