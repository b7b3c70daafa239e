// A screen mode for frame tests that records every call it receives and draws nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "modes/UModes.h"
#include "services/Ulog.h"

class RecorderMode : public tmode {
  public:
    explicit RecorderMode(std::string name) { Name = std::move(name); }

    std::vector<std::string> calls;
    // Optional reactions, so a test can make a mode pop itself, throw, or open a modal mode.
    std::function<void(uint32_t key, int character)> onKeyDown;
    std::function<void()> onIdle;

    void MouseDown(int button, int x, int y) override {
        Record("MouseDown " + std::to_string(button) + " " + std::to_string(x) + "," +
               std::to_string(y));
    }
    void MouseUp(int button, int x, int y) override {
        Record("MouseUp " + std::to_string(button) + " " + std::to_string(x) + "," +
               std::to_string(y));
    }
    void MouseMove(int x, int y) override {
        Record("MouseMove " + std::to_string(x) + "," + std::to_string(y));
    }
    void MouseWheel(int delta) override { Record("MouseWheel " + std::to_string(delta)); }
    void KeyDown(uint32_t key, int character) override {
        Record("KeyDown " + std::to_string(key) + " " + std::to_string(character));
        if (onKeyDown) onKeyDown(key, character);
    }
    void KeyUp(uint32_t key) override { Record("KeyUp " + std::to_string(key)); }
    void Idle() override {
        ++idleCount;
        if (onIdle) onIdle();
    }
    // Loading without images: the log line and the flag are what the frame relies on.
    void Load() override {
        WriteLog(Name + " loading");
        Loaded = true;
    }
    void Appear() override { Record("Appear"); }
    void Redraw(bool full) override { Record(full ? "Redraw full" : "Redraw"); }

    int idleCount = 0;

  private:
    void Record(const std::string& call) { calls.push_back(call); }
};
