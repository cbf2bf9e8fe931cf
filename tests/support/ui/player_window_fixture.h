// Builds the two windows as the program's start does, with the recording engine, recording
// message boxes and a scripted file dialog in place. SetUp builds them right away; a fixture that
// must script the engine first overrides SetUp and calls buildWindows itself.
#pragma once

#include "background_window.h"
#include "player_window.h"
#include "recording_engine.h"
#include "recording_message_boxes.h"
#include "recording_system_volume.h"
#include "scripted_file_dialog.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <memory>

class PlayerWindowFixture : public ::testing::Test {
  protected:
    PlayerWindowFixture();
    ~PlayerWindowFixture() override;

    void SetUp() override { buildWindows(); }
    // Form2, then Form1 and its start-up; the result lands in `startup`.
    void buildWindows();
    ScriptedFileDialog &dialog() { return *dialogs.last; }

    testing_support::RecordingEngineScope engineScope;
    // Activations must not read or set the machine's real volumes.
    testing_support::RecordingSystemVolumeScope systemVolumeScope;
    testing_support::RecordingEngine &engine = engineScope.fake;
    RecordingMessageBoxes boxes;
    ScriptedFileDialogs dialogs;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm1> form1;
    StartupResult startup = StartupResult::Fatal;
    // What the background window's creation showed; `boxes` then holds the player window's only.
    std::vector<ShownMessage> backgroundMessages;

  private:
    QLocale savedLocale_;
};
