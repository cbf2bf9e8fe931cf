// A player-sized window with the effects rack on it, a recording engine behind the C interface and
// a clean set of effect ids and settings sections for every test.
#pragma once

#include "effect_ids.h"
#include "effects_rack.h"
#include "recording_engine.h"
#include "settings_image.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace rack_test {

// The program's one application object, made on first use and destroyed after the last test
// (a function-local static would outlive Qt's own globals and crash at exit).
QApplication &application();

inline void clearSharedState() {
    std::memset(EqFxIds, 0, sizeof EqFxIds);
    ChorusFxId = FlangerFxId = EchoFxId = GargleFxId = ReverbFxId = 0;
    EqSettings = {};
    ChorusSettings = {};
    FlangerSettings = {};
    EchoSettings = {};
    GargleSettings = {};
    ReverbSettings = {};
}

// Sets the default locale for a scope and puts the previous one back.
class LocaleScope {
  public:
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(previous_); }

  private:
    QLocale previous_;
};

// The window and its rack, with no engine of its own: the caller decides which engine answers.
class RackWindow {
  public:
    RackWindow() {
        application();
        clearSharedState();
        window = std::make_unique<QWidget>();
        window->resize(970, 498);
        focusTarget = new QWidget(window.get());
        focusTarget->setObjectName(QStringLiteral("pnlSpectrum"));
        focusTarget->setGeometry(648, 416, 80, 32);
        focusTarget->setFocusPolicy(Qt::StrongFocus);
        elsewhere = new QWidget(window.get());
        elsewhere->setFocusPolicy(Qt::StrongFocus);
        rack = new EffectsRack(window.get(), focusTarget);
    }
    // Moves the focus away so that a handler's hand-over can be seen.
    void focusElsewhere() { elsewhere->setFocus(); }
    bool focusOnTarget() const { return window->focusWidget() == focusTarget; }

    std::unique_ptr<QWidget> window;
    QWidget *focusTarget = nullptr;
    QWidget *elsewhere = nullptr;
    EffectsRack *rack = nullptr;
};

class RackTest : public ::testing::Test {
  protected:
    RackTest() : english_(QLocale(QLocale::English, QLocale::UnitedStates)) {}

    std::vector<std::string> &calls() { return engine_.fake.calls; }
    testing_support::RecordingEngine &fake() { return engine_.fake; }
    std::vector<std::string> callsOf(const std::string &name) const {
        return engine_.fake.callsStartingWith(name + "(");
    }

    testing_support::RecordingEngineScope engine_;
    LocaleScope english_;
    RackWindow ui;
    EffectsRack &rack = *ui.rack;
};

inline std::string text(const QLabel *label) {
    return label->text().toStdString();
}

// The engine's log line for a call.
inline std::string call(const std::string &name, const std::vector<std::string> &args) {
    std::string line = name + "(";
    for (size_t i = 0; i < args.size(); ++i)
        line += (i ? ", " : "") + args[i];
    return line + ")";
}

// Bytes of a section built independently of the section types: flag at 0, doubles from 8.
template <size_t Size>
std::vector<unsigned char> sectionBytes(unsigned char enabled, const std::vector<double> &values) {
    std::vector<unsigned char> bytes(Size, 0);
    bytes[0] = enabled;
    for (size_t i = 0; i < values.size(); ++i)
        std::memcpy(bytes.data() + 8 + 8 * i, &values[i], sizeof(double));
    return bytes;
}

template <typename Section> std::vector<unsigned char> bytesOf(const Section &section) {
    const auto *raw = reinterpret_cast<const unsigned char *>(&section);
    return std::vector<unsigned char>(raw, raw + sizeof section);
}

} // namespace rack_test
