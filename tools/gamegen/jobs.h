// The generator's unit of work: one output file (or a small family of files) made by one
// function. Jobs are independent, so they run in parallel and the result never depends on order.
#pragma once
#include <functional>
#include <string>
#include <vector>

struct Job {
  std::string name;
  std::function<bool()> run;
};

struct OutputDirs {
  std::string source;  // game/ in the source tree (recipes, scripts and tables)
  std::string script, pict, bgm, se, voice;
  std::string movie;  // beside the archives as "Movie/"
};

void AddBackgroundJobs(std::vector<Job>& jobs, const OutputDirs& out);
// The second route's event pictures.
void AddEventPictureJobs(std::vector<Job>& jobs, const OutputDirs& out);
void AddCharacterJobs(std::vector<Job>& jobs, const OutputDirs& out);
void AddSystemPictureJobs(std::vector<Job>& jobs, const OutputDirs& out);
void AddTransitionPictureJobs(std::vector<Job>& jobs, const OutputDirs& out);
// The logo and title sequence.
void AddTitlePictureJobs(std::vector<Job>& jobs, const OutputDirs& out);
// The extras menu, gallery, recollection and music room.
void AddExtrasPictureJobs(std::vector<Job>& jobs, const OutputDirs& out);
// The schedule screen and the flow chart.
void AddSchedulePictureJobs(std::vector<Job>& jobs, const OutputDirs& out);
void AddFlowChartPictureJobs(std::vector<Job>& jobs, const OutputDirs& out);
// The weather mask and the falling leaves' sprite sheets.
void AddWeatherPictureJobs(std::vector<Job>& jobs, const OutputDirs& out);
void AddMusicJobs(std::vector<Job>& jobs, const OutputDirs& out);
void AddEffectJobs(std::vector<Job>& jobs, const OutputDirs& out);
// The opening movie.
void AddMovieJobs(std::vector<Job>& jobs, const OutputDirs& out);
// Voices are made from the recipe table game/sound/voices.csv.
bool AddVoiceJobs(std::vector<Job>& jobs, const OutputDirs& out);
