// The recovery handle on the interface thread and its worker thread, which
// alone owns the store: one job in flight, one event back per job.
#include "engine/recovery/desktop.h"

#include <pthread.h>

#include <algorithm>

#include "base/utf8.h"

namespace folimo::engine::recovery::desktop {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUnavailable = "recovery worker is unavailable";
constexpr uint64_t kMaxInterval = 86'400;

void serve(const fs::path& folder, base::Receiver<Job> jobs, base::Sender<Event> events,
           std::shared_ptr<std::atomic<int>> in_channel) {
  auto store = Store::make(folder);
  if (!store) {
    events.send(Event{{}, std::unexpected(store.error())});
    return;
  }
  auto first = store->scan();
  Event e{store->inventory(), first ? std::expected<Outcome, Error>(Outcome{Outcome::Refreshed{}})
                                    : std::expected<Outcome, Error>(std::unexpected(first.error()))};
  if (!events.send(std::move(e))) return;
  while (true) {
    auto next = jobs.recv();
    auto* job = std::get_if<Job>(&next);
    if (!job) return;
    in_channel->fetch_sub(1);
    std::expected<Outcome, Error> out = std::unexpected(Error{});
    if (auto* j = std::get_if<Job::Save>(&job->v)) {
      auto r = store->save(*j->snapshot);
      out = r ? std::expected<Outcome, Error>(Outcome{Outcome::Saved{j->snapshot->info.id, j->serial, j->revision}})
              : std::unexpected(r.error());
    } else if (std::holds_alternative<Job::Refresh>(job->v)) {
      auto r = store->scan();
      out = r ? std::expected<Outcome, Error>(Outcome{Outcome::Refreshed{}}) : std::unexpected(r.error());
    } else if (auto* j = std::get_if<Job::Restore>(&job->v)) {
      auto r = store->load(j->id);
      out = r ? std::expected<Outcome, Error>(
                    Outcome{Outcome::Restored{std::make_shared<Snapshot>(std::move(*r)), j->serial, j->revision}})
              : std::unexpected(r.error());
    } else if (auto* j = std::get_if<Job::Discard>(&job->v)) {
      auto r = store->discard(j->id);
      out = r ? std::expected<Outcome, Error>(Outcome{Outcome::Discarded{j->id}}) : std::unexpected(r.error());
    } else if (auto* j = std::get_if<Job::Inspect>(&job->v)) {
      bool owned = store->owns(j->id);
      auto r = store->load(j->id);
      if (!owned) store->release(j->id);  // a preview never keeps a record
      out = r ? std::expected<Outcome, Error>(Outcome{Outcome::Inspected{std::make_shared<Snapshot>(std::move(*r))}})
              : std::unexpected(r.error());
    } else {
      return;  // Stop
    }
    if (!events.send(Event{store->inventory(), std::move(out)})) return;
  }
}

}  // namespace

std::string snapshot_name_of(const SessionView& s) {
  if (s.path) {
    std::string name = fs::path(*s.path).filename().string();
    if (!name.empty()) return base::utf8::to_valid_lossy(name);
  }
  if (s.display_name) return *s.display_name;
  if (s.doc && !s.doc->core.title.empty()) return s.doc->core.title;
  return "Untitled draft";
}

Recovery::Recovery(base::Sender<Job> jobs, base::Receiver<Event> events)
    : jobs_(std::move(jobs)), events_(std::move(events)), in_channel_(std::make_shared<std::atomic<int>>(0)) {
  due = Clock::now() + interval;
}

std::expected<std::unique_ptr<Recovery>, Error> Recovery::start(const fs::path& folder, std::function<void()> wake) {
  auto [job_tx, job_rx] = base::Channel<Job>::make();
  auto [event_tx, event_rx] = base::Channel<Event>::make(std::move(wake));
  std::unique_ptr<Recovery> h(new Recovery(std::move(job_tx), std::move(event_rx)));
  try {
    h->worker_ = std::thread([folder, rx = std::move(job_rx), tx = std::move(event_tx), n = h->in_channel_]() mutable {
      pthread_setname_np(pthread_self(), "folimo-recovery");
      serve(folder, std::move(rx), std::move(tx), n);
    });
  } catch (const std::system_error& e) {
    return std::unexpected(std::string(e.what()));
  }
  return h;
}

Recovery::~Recovery() {
  if (jobs_) {
    jobs_->send(Job{Job::Stop{}});
    jobs_.reset();
  }
  if (worker_.joinable()) worker_.join();
}

void Recovery::worker_gone() {
  busy = available = restoring = false;
  if (!error) error = std::string(kUnavailable);
}

std::expected<void, Error> Recovery::queue(Job job) {
  if (!available) return std::unexpected(std::string(kUnavailable));
  if (busy) return std::unexpected(std::string("recovery is busy; try again when it finishes"));
  if (!jobs_) return std::unexpected(std::string("sending on a closed channel"));
  if (in_channel_->load() >= 1) return std::unexpected(std::string("sending on a full channel"));
  bool is_restore = std::holds_alternative<Job::Restore>(job.v);
  in_channel_->fetch_add(1);
  if (!jobs_->send(std::move(job))) {
    in_channel_->fetch_sub(1);
    return std::unexpected(std::string("sending on a closed channel"));
  }
  busy = true;
  restoring = is_restore;
  error.reset();
  return {};
}

std::expected<Outcome, Error> Recovery::completed(Event event) {
  restoring = busy = false;
  ready = true;
  documents = std::move(event.documents);
  if (!event.outcome) {
    error = event.outcome.error();
    saved_revision.reset();
    due = Clock::now() + interval;
    return std::unexpected(event.outcome.error());
  }
  Outcome& o = *event.outcome;
  if (!std::holds_alternative<Outcome::Inspected>(o.v)) ++changes;
  if (auto* d = std::get_if<Outcome::Discarded>(&o.v); d && current == d->id) current.reset();
  if (auto* i = std::get_if<Outcome::Inspected>(&o.v)) inspected = std::pair{i->snapshot->info, i->snapshot->document};
  return std::move(o);
}

std::optional<Recovery::Restored> Recovery::poll() {
  auto next = events_.try_recv();
  if (auto* err = std::get_if<base::RecvError>(&next)) {
    if (*err == base::RecvError::Disconnected && available) worker_gone();
    return std::nullopt;
  }
  auto out = completed(std::move(std::get<Event>(next)));
  if (out)
    if (auto* r = std::get_if<Outcome::Restored>(&out->v)) return std::move(*r);
  return std::nullopt;
}

void Recovery::check_serial(uint64_t serial_now) {
  if (serial != serial_now) {
    serial = serial_now;
    current.reset();
    saved_revision.reset();
  }
}

std::expected<void, Error> Recovery::tick(const SessionView& s, Clock::time_point now) {
  uint64_t secs = std::clamp<uint64_t>(s.recovery_seconds, 1, kMaxInterval);
  if (std::chrono::seconds(secs) != interval) {
    interval = std::chrono::seconds(secs);
    due = now + interval;
  }
  check_serial(s.serial);
  if (busy || !ready || !available) return {};
  if ((s.modified || preserved) && !s.has_password) {
    if (saved_revision != s.revision && now >= due) {
      auto r = save(s, now);
      if (!r) return std::unexpected(r.error());
    }
    return {};
  }
  if (current) return queue(Job{Job::Discard{*current}});
  return {};
}

std::expected<Outcome::Saved, Error> Recovery::save(const SessionView& s, Clock::time_point now) {
  std::string id;
  if (current) {
    id = *current;
  } else {
    auto fresh = new_id();
    if (!fresh) return std::unexpected(fresh.error());
    id = *fresh;
  }
  auto snap = std::make_shared<Snapshot>();
  snap->info = RecoveryInfo{id, snapshot_name_of(s), s.now_iso ? s.now_iso() : std::string()};
  snap->document = *s.doc;
  if (auto q = queue(Job{Job::Save{snap, s.serial, s.revision}}); !q) return std::unexpected(q.error());
  current = id;
  saved_revision = s.revision;
  due = now + interval;
  return Outcome::Saved{id, s.serial, s.revision};
}

std::expected<Outcome, Error> Recovery::confirm() {
  auto next = events_.recv();
  if (!std::holds_alternative<Event>(next)) {
    worker_gone();
    return std::unexpected(std::string(kUnavailable));
  }
  return completed(std::move(std::get<Event>(next)));
}

std::expected<void, Error> Recovery::settle() {
  if (!busy) return {};
  auto r = confirm();
  if (!r) return std::unexpected(r.error());
  return {};
}

std::expected<void, Error> Recovery::preserve(const SessionView& s) {
  if (restoring) return std::unexpected(std::string("Finish recovery before closing this document."));
  // Recovery copies are plain JSON: a password-protected document never gets one.
  if (s.has_password) return std::unexpected(std::string(kProtectedNotKept));
  if (auto r = settle(); !r) return r;
  if (!available || !ready) return std::unexpected(std::string(kUnavailable));
  check_serial(s.serial);
  auto queued = save(s, Clock::now());
  if (!queued) return std::unexpected(queued.error());
  auto out = confirm();
  if (!out) return std::unexpected(out.error());
  auto* saved = std::get_if<Outcome::Saved>(&out->v);
  if (!saved || saved->id != queued->id || saved->serial != queued->serial || saved->revision != queued->revision)
    return std::unexpected(std::string("Recovery did not confirm the current document; leave it open."));
  preserved = true;
  return {};
}

std::expected<void, Error> Recovery::purge() {
  if (!current) return {};
  if (restoring) return std::unexpected(std::string("finish recovery before protecting this document"));
  std::string id = *current;
  if (auto r = settle(); !r) return r;
  if (auto q = queue(Job{Job::Discard{id}}); !q) return q;
  auto out = confirm();
  if (!out) return std::unexpected(out.error());
  auto* d = std::get_if<Outcome::Discarded>(&out->v);
  if (!d || d->id != id) return std::unexpected(std::string("recovery did not confirm removal"));
  current.reset();
  saved_revision.reset();
  return {};
}

std::expected<void, Error> Recovery::discard_current(uint64_t serial_now, uint64_t revision) {
  if (restoring) return std::unexpected(std::string("Finish recovery before removing this document."));
  if (auto r = settle(); !r) return r;
  if (serial != serial_now) {
    serial = serial_now;
    current.reset();
    saved_revision.reset();
  } else if (current) {
    if (auto p = purge(); !p) return p;
  }
  saved_revision = revision;
  return {};
}

std::expected<void, Error> Recovery::refresh_now() {
  if (restoring) return std::unexpected(std::string("Finish recovery before refreshing the document list."));
  if (auto r = settle(); !r) return r;
  if (!available || !ready) return std::unexpected(std::string(kUnavailable));
  if (auto q = queue(Job{Job::Refresh{}}); !q) return q;
  auto out = confirm();
  if (!out) return std::unexpected(out.error());
  if (!std::holds_alternative<Outcome::Refreshed>(out->v))
    return std::unexpected(std::string("Recovery did not confirm the document list."));
  return {};
}

bool Recovery::listed(const std::string& id) const {
  return std::any_of(documents.begin(), documents.end(), [&](const RecoveryInfo& i) { return i.id == id; });
}

std::expected<void, Error> Recovery::restore(const std::string& id, uint64_t serial_now, uint64_t revision) {
  if (!listed(id)) return std::unexpected(std::string("no such recovery copy"));
  return queue(Job{Job::Restore{id, serial_now, revision}});
}

std::expected<void, Error> Recovery::inspect(const std::string& id) {
  if (!listed(id)) return std::unexpected(std::string("no such recovery copy"));
  auto q = queue(Job{Job::Inspect{id}});
  if (q) inspected.reset();
  return q;
}

std::expected<void, Error> Recovery::discard(const std::string& id, uint64_t, uint64_t revision) {
  if (!listed(id)) return std::unexpected(std::string("no such recovery copy"));
  auto q = queue(Job{Job::Discard{id}});
  if (q && current == id) saved_revision = revision;
  return q;
}

}  // namespace folimo::engine::recovery::desktop
