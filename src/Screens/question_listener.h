// How a screen reports an answer to its owner: a named answer with a text,
// or a named yes/no answer. Both do nothing unless the owner overrides them.
#pragma once

#include <string>

class CQuestionListener {
 public:
  virtual ~CQuestionListener() = default;

  virtual void OnAnswer(const std::string& /*questionName*/, const std::string& /*answerText*/) {}
  virtual void OnAnswerYesNo(const std::string& /*questionName*/, bool /*answer*/) {}
};
