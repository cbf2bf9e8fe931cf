// The hand-over of a second start: the running player is asked over the bus to open the file and
// to come to the front; a player that does not answer leaves the second start on its own.
#include "recording_session_bus.h"
#include "single_instance.h"

#include <gtest/gtest.h>

TEST(HandOver, SendsTheFileAsALocalUriThenRaises) {
    RecordingSessionBus bus;
    EXPECT_TRUE(handOverToRunningPlayer(bus, QString::fromUtf8("/music/My Song \u24C9.ogg")));
    EXPECT_EQ(bus.log,
              (QStringList{"call org.mpris.MediaPlayer2.velmorinth /org/mpris/MediaPlayer2 "
                           "org.mpris.MediaPlayer2.Player.OpenUri("
                           "file:///music/My%20Song%20%E2%93%89.ogg)",
                           "call org.mpris.MediaPlayer2.velmorinth /org/mpris/MediaPlayer2 "
                           "org.mpris.MediaPlayer2.Raise()"}));
}

TEST(HandOver, WithoutAFileOnlyRaises) {
    RecordingSessionBus bus;
    EXPECT_TRUE(handOverToRunningPlayer(bus, std::nullopt));
    EXPECT_EQ(bus.log, (QStringList{"call org.mpris.MediaPlayer2.velmorinth "
                                    "/org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Raise()"}));
}

TEST(HandOver, AFileTakenIsHandedOverEvenWhenTheRaiseFails) {
    RecordingSessionBus bus;
    bus.failingMethods.insert("Raise");
    EXPECT_TRUE(handOverToRunningPlayer(bus, QStringLiteral("/music/a.ogg")));
    EXPECT_EQ(bus.log.size(), 2);
    EXPECT_FALSE(handOverToRunningPlayer(bus, std::nullopt));
}

TEST(HandOver, FailsWhenTheRunningPlayerDoesNotAnswer) {
    RecordingSessionBus bus;
    bus.callsSucceed = false;
    EXPECT_FALSE(handOverToRunningPlayer(bus, QStringLiteral("/music/a.ogg")));
    EXPECT_EQ(bus.log.size(), 1) << "raised a player that did not take the file";
    EXPECT_FALSE(handOverToRunningPlayer(bus, std::nullopt));
}
