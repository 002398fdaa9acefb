// An animated title: the text spelled as a row of letter entities, each with
// its own key-frame animation started a little after the previous one, so
// that the letters appear in turn, hold and fade. The letters and their
// effectors belong to the entity manager; the title only remembers them.
#pragma once

#include <string>
#include <vector>

#include "framework/entity.h"

// One character drawn with a cached font at the entity's screen position.
class CLetterEntity : public ROZOFramework::CEntity {
 public:
  CLetterEntity(char character, std::string fontFile);
  ~CLetterEntity() override = default;

  // Left-aligned, scaled by the larger screen scale and faded by the screen
  // opacity; the font's own scale and colour are put back afterwards.
  void Render() override;

  char GetCharacter() const { return m_character; }

 private:
  char m_character;
  std::string m_fontFile;
};

class CTitleEntity : public ROZOFramework::CEntity {
 public:
  // The sound played once each time a text is set.
  static constexpr char kLetterSound[] = "OnTitleLetterAppear";

  CTitleEntity() = default;
  // Frees only the list: the letters are the entity manager's.
  ~CTitleEntity() override = default;

  // Builds a letter and its animation for every character and returns the
  // time from now at which the last letter's animation ends: 0 for an
  // empty text or a style other than 0, 1 or 2, which adds no keys.
  float SetText(const std::string& text, const std::string& fontFile, int style);

  const std::vector<CLetterEntity*>& GetLetters() const { return m_letters; }

 private:
  std::vector<CLetterEntity*> m_letters;
};
