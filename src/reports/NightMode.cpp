#include "NightMode.h"

#include "chart/MapArea.h"
#include "layers/DisplayOptions.h"
#include "widgets/MyRadioButton.h"

#include "platform/AppSettings.h"
#include "platform/Clock.h"

using platform::AppSettings;
using platform::Clock;

namespace {
const QString SETTING = QStringLiteral("nightMode");

struct Name {
  NightMode::Choice choice;
  const char *text;
};
const Name NAMES[] = {
    {NightMode::Choice::Automatic, "auto"},
    {NightMode::Choice::On, "on"},
    {NightMode::Choice::Off, "off"},
};
} // namespace

NightMode::NightMode(MapArea &map, DisplayOptions &layers, QObject *parent) :
    QObject(parent), m_map(map), m_layers(layers), m_timer(new platform::Timer(this)) {
  m_timer->setSingleShot(true);
  connect(m_timer, &platform::Timer::timeout, this, &NightMode::update);
  const QString stored = AppSettings::choice(SETTING);
  for (const Name &n : NAMES)
    if (stored == QLatin1StringView(n.text))
      m_choice = n.choice;
  update();
}

NightMode::~NightMode() = default;

void NightMode::addButtons() {
  if (m_button)
    return;
  auto add = [this](const QString &id, const QString &label, auto onSwitch) {
    auto *button = new MyRadioButton(id, label);
    m_map.addButton(button);
    connect(button, &MyRadioButton::switched, this, [this, onSwitch](const QString &, bool selected) {
      onSwitch(selected);
      m_layers.hideWithDelay();
    });
    return button;
  };
  m_button = add(QStringLiteral("nightmode"), QStringLiteral("Night mode"),
                 [this](bool on) { choose(on ? Choice::On : Choice::Off); });
  // Off by hand keeps the look that shows.
  m_autoButton = add(QStringLiteral("nightauto"), QStringLiteral("Night mode: automatic"), [this](bool on) {
    choose(on ? Choice::Automatic : m_night ? Choice::On : Choice::Off);
  });
  update();
}

void NightMode::setDayLight(const DayLight &day) {
  m_day = day;
  update();
}

void NightMode::choose(Choice choice) {
  if (choice != m_choice) {
    m_choice = choice;
    for (const Name &n : NAMES)
      if (n.choice == choice)
        AppSettings::setChoice(SETTING, QString::fromLatin1(n.text));
  }
  update();
}

void NightMode::update() {
  m_timer->stop();
  bool night = m_choice == Choice::On;
  if (m_choice == Choice::Automatic && m_day.isValid()) {
    const QDateTime now = Clock::instance().wallTime();
    night = m_day.isNight(now);
    // Armed for the next sunrise or sunset, at most a day ahead.
    m_timer->start(int(m_day.untilNextChange(now)));
  }
  if (m_button)
    m_button->setSelected(night);
  if (m_autoButton)
    m_autoButton->setSelected(m_choice == Choice::Automatic);
  if (night != m_night) {
    m_night = night;
    emit changed(night);
  }
}
