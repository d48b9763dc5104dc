/*
 * Fills a process-wide table of glyphs from CSV text and puts single glyphs on screen nodes.
 * LoadPictures::OnCreate fetches the text, hands it to PictureTable::Load and logs each row
 * problem that comes back; Meal and Material then answer from the two maps. SetPicture does not
 * consult the table: its caller passes the glyph in.
 */
#include "ui/pictures.h"

#include "data/tables.h"
#include "engine/engine.h"
#include "engine/ui.h"

PictureTable* PictureTable::_pt = nullptr;

PictureTable* PictureTable::getInstance() {
  if (!_pt) _pt = new PictureTable();
  return _pt;
}

void PictureTable::Load(const std::optional<std::string>& text, std::vector<std::string>& problems) {
  if (!text) return;
  engine::Log quiet;
  const auto lines = lib::CsvReadWrite::LoadTextFile(text, quiet);
  if (!lines) return;
  const std::string file = "Data/Picture.csv";
  // Records from line 4; the element after the last line feed is not a line.
  for (size_t li = 3; li + 1 < lines->size(); ++li) {
    const auto& cells = (*lines)[li];
    // `li` counts from 0, so the row at index 3 is reported as "Data/Picture.csv:4: ".
    const std::string where = file + ":" + std::to_string(li + 1) + ": ";
    if (cells.size() < 3) {
      problems.push_back(where + "expected kind, id and glyph");
      continue;
    }
    int32_t id = 0;
    std::string err;
    if (!engine::ParseCell(cells[1], id, err)) {
      problems.push_back(where + "id: " + err);
      continue;
    }
    const std::string& kind = cells[0];
    // A null map marks an unknown kind.
    auto* map = kind == "meal" ? &meals : kind == "material" ? &materials : nullptr;
    if (!map) {
      problems.push_back(where + "kind must be meal or material, found \"" + kind + "\"");
      continue;
    }
    if (cells[2].empty()) {
      problems.push_back(where + "no glyph");
      continue;
    }
    // The first row for an id wins. Meals and materials are checked apart, so meal 5 and material
    // 5 can both have a picture.
    if (map->contains(id)) {
      problems.push_back(where + "a second picture for " + kind + " " + std::to_string(id));
      continue;
    }
    (*map)[id] = cells[2];
  }
}

const std::string& PictureTable::Meal(int32_t id) const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string none;
  const std::string* g = meals.find(id);
  return g ? *g : none;
}

const std::string& PictureTable::Material(int32_t id) const {
  static const std::string none;
  const std::string* g = materials.find(id);
  return g ? *g : none;
}

void PictureTable::Reflect(engine::TypeBuilder<PictureTable>& t) {
  t.field("meals", &PictureTable::meals).field("materials", &PictureTable::materials);
}

void LoadPictures::OnCreate() {
  PictureTable* table = PictureTable::getInstance();
  // One entry in either map is enough to skip loading; reading the same rows again would report
  // each as a second picture.
  if (!table->meals.empty() || !table->materials.empty()) return;
  const auto text = engine().resources().LoadText("Data/Picture");
  if (!text) {
    engine().log().Info("Data/Picture.csv is missing: meals and materials are shown by name only");
    return;
  }
  std::vector<std::string> problems;
  table->Load(text, problems);
  for (const auto& p : problems) engine().log().Error("picture table: " + p);
}

namespace ui {

void SetPicture(engine::Node* node, const std::string& glyph) {
  if (!node) return;
  engine::Picture* picture = node->Get<engine::Picture>();
  // The node's own picture comes first, then its direct children in order; deeper levels are not
  // searched.
  for (size_t i = 0; !picture && i < node->childCount(); ++i) picture = node->child(i)->Get<engine::Picture>();
  if (picture) picture->glyph = glyph;
}

}  // namespace ui
