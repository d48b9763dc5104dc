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

void Warehouse::Refresh() {
  if (!Content || !MaterialTemplate || !_playerAttribute) return;
  auto& scene = engine().scene();
  scene.DestroyChildren(Content);
  engine::Show(EmptyHint, _playerAttribute->warehouse.empty());
  for (auto [id, count] : _playerAttribute->warehouse) {
    engine::Node* line = scene.Copy(MaterialTemplate, Content);
    const auto* rec = _loadMaterialData->Find(id);
    if (auto* label = line->Get<engine::Label>())
      label->text = (rec ? rec->name : std::to_string(id)) + "*" + std::to_string(count);
    ui::SetPicture(line, PictureTable::getInstance()->Material(id));
  }
}

void Warehouse::Reflect(engine::TypeBuilder<Warehouse>& t) {
  t.field("MaterialTemplate", &Warehouse::MaterialTemplate)
      .field("Content", &Warehouse::Content)
      .field("EmptyHint", &Warehouse::EmptyHint)
      .op("Refresh", &Warehouse::Refresh);
}
