/*
 * Shows floating messages by copying a template under StartPos and handing the copy to the tweens.
 * ShowTips sets the text, the backing width and the tween chain, then returns; the chain moves the
 * copy and finally destroys it. The children of StartPos thus serve as the list of tips in flight,
 * which LiveTexts reads.
 */
#include "ui/tips.h"

#include "engine/engine.h"

int32_t Utf16Length(const std::string& utf8) {
  int32_t units = 0;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the length: a 3-byte character counts one unit, a 4-byte one two. A byte
    // that cannot start a character counts as one unit, so the loop always moves on.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    units += len == 4 ? 2 : 1;
    i += len;
  }
  return units;
}

void Tips::ShowTips(std::string tips) {
  if (!StartPos || !TipsTemplate || !TargetPos) return;
  auto& scene = engine().scene();
  engine::Node* tip = scene.Copy(TipsTemplate, StartPos);
  if (engine::Node* text = tip->child(2))
    if (auto* label = text->Get<engine::Label>()) label->text = tips;
  const float width = static_cast<float>(int64_t{60} * Utf16Length(tips));
  for (size_t i = 0; i < 2; ++i)
    if (engine::Node* back = tip->child(i)) back->size = {width, 5};

  // The copy is a child of StartPos, so the target is converted into that node's local space.
  engine::Vec3 target = StartPos->InverseTransformPoint(TargetPos->WorldPosition());
  auto& tweens = engine().tweens();
  uint64_t id = tip->id();
  // The copy is looked up again by id at each step: if it is gone meanwhile, its chain ends.
  tweens.Move(
      tip, target, 1.0f,
      [id, &tweens, &scene] {
        engine::Node* t = scene.LiveNode(id);
        if (!t) return;
        tweens.Scale(t, {1, 1, 1}, 0.5f, [id, &scene] {
          if (engine::Node* done = scene.LiveNode(id)) scene.Destroy(done);
        });
      },
      engine::Ease::OutCubic);
}

void Tips::Update(float) {
  if (engine().input().GetKeyDown('T')) ShowTips("无骨香鸡柳的品质提升为<color=#666600>熟练</color>");
  Sleep(Until::KeyDown);
}

std::vector<std::string> Tips::LiveTexts() const {
  std::vector<std::string> out;
  if (!StartPos) return out;
  for (size_t i = 0; i < StartPos->childCount(); ++i) {
    engine::Node* text = StartPos->child(i)->child(2);
    auto* label = text ? text->Get<engine::Label>() : nullptr;
    // A tip without a label gives an empty text, so entries and children match by index.
    out.push_back(label ? label->text : std::string());
  }
  return out;
}

void Tips::Reflect(engine::TypeBuilder<Tips>& t) {
  t.field("StartPos", &Tips::StartPos)
      .field("TargetPos", &Tips::TargetPos)
      .field("TipsTemplate", &Tips::TipsTemplate)
      .op("ShowTips", &Tips::ShowTips);
}
