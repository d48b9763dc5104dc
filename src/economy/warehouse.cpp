/*
 * Keeps the stock list in step with the player's warehouse, one line per stored material; it is
 * drawn at creation and afterwards only when Refresh is called, as buying and selling do.
 */
#include "economy/warehouse.h"

#include "data/tables.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "state/player_attribute.h"
#include "ui/pictures.h"

void Warehouse::OnCreate() {
  _playerAttribute = PlayerAttribute::getInstance();
  _loadMaterialData = LoadMaterialData::getInstance();
  Refresh();
}

// Does nothing until OnCreate has fetched the player, since the pointer is not looked up here.
void Warehouse::Refresh() {
  if (!Content || !MaterialTemplate || !_playerAttribute) return;
  auto& scene = engine().scene();
  engine::Show(EmptyHint, _playerAttribute->warehouse.empty());
  // The lines there are rewritten where they stand and only the difference is made or taken
  // away: a sale changes a count, not the whole strip.
  size_t at = 0;
  // The n-th material takes the n-th line, so a line may change material. With five lines and
  // three materials, the first three are rewritten and the last two destroyed, from the end
  // backwards.
  for (auto [id, count] : _playerAttribute->warehouse) {
    engine::Node* line = at < Content->childCount() ? Content->child(at) : scene.Copy(MaterialTemplate, Content);
    ++at;
    const auto* rec = _loadMaterialData->Find(id);
    if (auto* label = line->Get<engine::Label>()) {
      // A material without a record shows its id in place of the name, such as "7*3".
      std::string text = (rec ? rec->name : std::to_string(id)) + "*" + std::to_string(count);
      if (label->text != text) label->text = std::move(text);
    }
    ui::SetPicture(line, PictureTable::getInstance()->Material(id));
  }
  while (Content->childCount() > at) scene.Destroy(Content->child(Content->childCount() - 1));
}

void Warehouse::Reflect(engine::TypeBuilder<Warehouse>& t) {
  t.field("MaterialTemplate", &Warehouse::MaterialTemplate)
      .field("Content", &Warehouse::Content)
      .field("EmptyHint", &Warehouse::EmptyHint)
      .op("Refresh", &Warehouse::Refresh);
}
