/*
 * Passes a buff change on to the stall board of a node; when no board is found, the log entry
 * names the node's path if there is a node.
 */
#include "stall/stall_buffs.h"

#include "engine/engine.h"
#include "stall/sell.h"

namespace stall {

void RefreshStallBuffs(engine::Engine& engine, engine::Node* sellNode) {
  if (::Sell* sell = sellNode ? sellNode->Get<::Sell>() : nullptr) {
    sell->RefreshAllMealAttribute();
    return;
  }
  engine.log().Error("RefreshStallBuffs: no stall board" + (sellNode ? " on " + sellNode->Path() : std::string()));
}

}  // namespace stall
