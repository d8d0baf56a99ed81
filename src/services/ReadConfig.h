#pragma once

#include "platform/DisplayObject.h"

#include <QDomDocument>
#include <QPointer>

#include <optional>

class ReadXml;
class UIEvent;

// The configuration loader. When added to the tree: offline it takes the
// stored "config.xml" (none when missing) and reports; online it fetches the
// document, stores it and then reports "configxmlloaded" (no data). When the
// online fetch fails the error line stays on the loading overlay and its
// Retry button fetches again.
//
// Ownership: the start-up chain makes it (inst) and keeps it after the event
// for those who read DataXml.
class ReadConfig : public platform::DisplayObject {
  Q_OBJECT
public:
  static inline QPointer<ReadConfig> inst;

  explicit ReadConfig(platform::DisplayObject *parent = nullptr);
  ~ReadConfig() override;

  std::optional<QDomDocument> DataXml() const { return m_dataXml; }
  void setDataXml(const std::optional<QDomDocument> &document) { m_dataXml = document; }

  // Fetches again after a failed online request (the Retry button).
  void retry();

private:
  void onAddedToStage_EH();
  void fetch();
  void onXmlLoaded_EH(const UIEvent &event);

  std::optional<QDomDocument> m_dataXml;
  QPointer<ReadXml> m_reader;
  bool m_started = false;
};
