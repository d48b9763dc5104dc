#pragma once
// The pictures of meals and materials: one colour emoji glyph per id, from "Data/Picture" beside
// the game's tables. Presentation only: nothing in the game's rules reads it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/ordered_map.h"

class PictureTable {
  ENGINE_REFLECT(PictureTable)
 public:
  engine::OrderedMap<int32_t, std::string> meals;
  engine::OrderedMap<int32_t, std::string> materials;

  static PictureTable* getInstance();
  // Reads the table's text (header line 1, records from line 4: kind, id, glyph). A row it
  // cannot use is skipped and described in `problems` ("Data/Picture.csv:7: ..."); the rest
  // loads. A missing text loads nothing.
  void Load(const std::optional<std::string>& text, std::vector<std::string>& problems);

  // The glyph of a meal or a material; empty when it has none.
  const std::string& Meal(int32_t id) const;
  const std::string& Material(int32_t id) const;

  static void Reflect(engine::TypeBuilder<PictureTable>& t);

 private:
  static PictureTable* _pt;
};

// Fills the picture table once per run from "Data/Picture" when its node is created (it sits
// right after the loader of the game's tables). Problems are logged; the game runs on with the
// pictures it has.
class LoadPictures : public engine::Component {
  ENGINE_COMPONENT(LoadPictures)
 public:
  void OnCreate() override;
  static void Reflect(engine::TypeBuilder<LoadPictures>& t) { (void)t; }
};

namespace ui {
// Shows `glyph` on the picture of `node` (on the node itself or the first one below it).
void SetPicture(engine::Node* node, const std::string& glyph);
}  // namespace ui
