// The running game as the save manager sees it: where the save files live, what a new header
// says, and saving and loading the game with everything the loaded state needs rebuilt.
#pragma once
#include "persist/save_manager.h"

class CGameApp;

class CGameSaves : public ISaveTarget {
 public:
  explicit CGameSaves(CGameApp& app) : app_(app) {}

  std::string SaveFolder() const override;
  void DescribeGame(SlotHeader& header) override;
  int SaveTo(const std::string& path, const SlotHeader& header) override;
  int LoadFrom(const std::string& path) override;

 private:
  CGameApp& app_;
};
