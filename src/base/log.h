// The diagnostics log: keeps the last message and, in mode 1, appends each message as one line
// "MM/DD/YY HH:MM:SS : text" to "errorlog.txt" in the working directory. Starts in mode 0.
#pragma once
#include <string>

class CLog {
 public:
  virtual ~CLog() = default;
  virtual void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  virtual void PrintInt(int value);
  virtual void Write(const char* text);
  virtual void SetMode(int mode);
  virtual const char* GetLast() const;

  int Mode() const { return mode_; }
  // The file written in mode 1 (relative to the working directory unless set otherwise).
  void SetPath(const std::string& path) { path_ = path; }

 private:
  int mode_ = 0;
  std::string last_;
  std::string path_ = "errorlog.txt";
};

extern CLog g_log;
