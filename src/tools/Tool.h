#pragma once

// One entry of the tools menu. The menu activates a tool when its entry is
// tapped and deactivates the open one when another opens or Back is
// pressed. A tool that closes itself (its own Back button) is simply no
// longer active: the menu asks, so it never holds a stale open entry.
class Tool {
public:
  virtual ~Tool() = default;

  virtual void activate() = 0;
  virtual void deactivate() = 0;
  virtual bool isActive() const = 0;
};
