// Secrets in what "sit collect" makes.

#include <regex>

#include "support/collection.h"

namespace test {
namespace {

class Mask : public CollectTest {
 protected:
  // What the capture of the file at path("text") gave.
  [[nodiscard]] static std::string captured(const Collected& made) {
    return body_of(made.folder / "capture-cat/output.txt");
  }
  [[nodiscard]] std::string capture() const {
    return "--only capture --only environment --capture 'cat " + path("text") + "' ";
  }
};

TEST_F(Mask, SecretsOfEveryFormGoNowhere) {
  const std::string body = std::string(63, 'A') + "Q";  // as a line of a key
  const std::string lines =
      "DB_PASSWORD=S3cret-01\n  db.passwd : two words S3cret-02\nexport API_TOKEN='S3cret-03'\n"
      "<db password=\"S3cret-04\" user=\"ann\"/>\n<Password type=\"x\">S3cret-05</Password>\n"
      "{\"user\": \"ann\", \"clientSecret\": \"S3cret-06\", \"port\": 1}\n"
      "sh -c 'curl -d {\\\"password\\\":\\\"S3cret-07\\\"} http://h'\n"
      "-db sports -U ann -P S3cret-08\n-PS3cret-09\nx --password S3cret-10 --port 1\n"
      "x --password=S3cret-11\nmysql -uann -pS3cret-12 shop\n"
      "jdbc:postgresql://ann:S3cret-13@db/shop\nsqlplus scott/S3cret-14@orcl\n"
      "Authorization: Basic S3cret-15==\n> bearer S3cret-16abc\n"
      "<property name=\"db.password\" value=\"S3cret-17\"/>\nnet.ipv4.tcp_fastopen_key = "
      "S3cret-18\n"
      "REDIS_AUTH=S3cret-19\nMixedPwd: S3cret-20\r\nPassword: S3cret-01 again\n";
  const std::string keys = "-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\n\n" + body +
                           "\nS3cretEnd=\n-----END RSA PRIVATE KEY-----\nbetween\n" + body + "\n" +
                           body + "\nS3cret22\n-----END PRIVATE KEY-----\n" +
                           "-----BEGIN PRIVATE KEY-----\n" + body + "\nS3cret23\n[cut here]\n";
  const std::string harmless = "PWD=/home/x\nOLDPWD=/\nmax_tokens=512\nkey: none\n-pf /w/a.pf\n" +
                               std::string("-----BEGIN CERTIFICATE-----\n") + std::string(64, 'C') +
                               "\n-----END CERTIFICATE-----\nthe key of a map\n";
  const std::string long_line = std::string(3 << 20, 'l') + " password=S3cret-24\n";
  write_file(path("text"), lines + keys + harmless + long_line + "token=S3cret-25");
  const Collected made =
      collect(capture() +
                  "--label secret=S3cret-26 --capture 'touch password=S3cret-27.log bare.masked; "
                  "printf token=S3cret-30 > bare; echo "
                  "--token S3cret-28'",
              "export OWN_PASSWORD='S3cret-29 b'");
  EXPECT_EQ(made.status, 0) << made.said;
  EXPECT_EQ(run("grep -raE 'S3cret|A{60}' " + made.folder.string()).output, "");
  EXPECT_EQ(run("find " + made.folder.string() + " -name '*S3cret*'").output, "");
  EXPECT_EQ(run("find " + made.folder.string() + " -name 'password_*masked_*' | wc -l").output,
            "1\n");

  const std::string text = captured(made);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
            std::count(lines.begin(), lines.end(), '\n') +
                std::count(keys.begin(), keys.end(), '\n') +
                std::count(harmless.begin(), harmless.end(), '\n') + 1);
  EXPECT_THAT(text,
              HasSubstr("\n[cut here]\n" + harmless + "[masked a line of 3145748 bytes, too long"));
  std::smatch first;
  ASSERT_TRUE(
      std::regex_search(text, first, std::regex("^DB_PASSWORD=(\\[masked [0-9a-f]{8}\\])\n")));
  const std::string again = "Password: " + std::string(first[1]) + " again\n";
  EXPECT_THAT(text, Not(HasSubstr(again))) << "there, the rest of the line is the secret";
  EXPECT_TRUE(
      std::regex_search(text, std::regex("\\{\"user\": \"ann\", \"clientSecret\": "
                                         "\"\\[masked [0-9a-f]{8}\\]\", \"port\": 1\\}\n")));
  const std::string listed = read_file(made.folder / "masked.txt");
  EXPECT_THAT(listed, HasSubstr("\ncapture-cat/output.txt:10 password\n"));
  EXPECT_TRUE(made.manifest.at("masked"));
  EXPECT_THAT(made.summary, HasSubstr("private key"));
}

TEST_F(Mask, UnmaskedOrByRulesOfTheirOwn) {
  write_file(path("text"), "password=open\nticket T-1234 of Ann\n");
  const Collected open = collect(capture() + "--unmasked");
  EXPECT_EQ(captured(open), read_file(path("text")));
  EXPECT_THAT(open.summary, HasSubstr("Secrets     NOT masked"));
  EXPECT_FALSE(fs::exists(open.folder / "masked.txt"));
  EXPECT_FALSE(open.manifest.at("masked"));

  write_file(path("rules.yaml"),
             "rules:\n  - name: ticket\n    pattern: 'T-(\\d+)'\n    masks: ['T-<<1>> x']\n"
             "binary:\n  - {name: ours, keep: ['kept$']}\n");
  const Collected own = collect(capture() + "--format gz --mask-rules " + path("rules.yaml") +
                                " --capture 'head -c 9000 /dev/zero | tee kept > gone'");
  const std::string archive = own.printed.substr(0, own.printed.find('\n'));
  EXPECT_EQ(run("tar xOf " + archive +
                " --wildcards '*/capture-cat/output.txt' | grep -c 'ticket "
                "T-\\[masked'")
                .output,
            "1\n");
  EXPECT_EQ(run("tar tf " + archive + " | grep capture-head/ | sed 's:.*/::'").output,
            "index.txt\nkept\noutput.txt\n");
  EXPECT_THAT(own.said, HasSubstr("capture-head/gone is left out: it is no text"));
}

TEST_F(Mask, CollectionsThatAreThereAlready) {
  write_file(path("text"), "password=S3cret\n");
  const std::string options = capture() + "--unmasked --capture 'echo --password S3cret' ";
  for (const std::string form : {"gz", "none"}) {
    const Collected made = collect(options + "--format " + form);
    const std::string given = made.archive();
    const Ran masked = run(HOST " mask " + given);
    EXPECT_EQ(masked.status, 0) << masked.output;
    const std::string bundle = masked.output.substr(0, masked.output.find('\n'));
    fs::path folder = bundle;
    if (form == "gz") {
      EXPECT_THAT(bundle, EndsWith("-masked.tar.xz")) << masked.output;
      EXPECT_EQ(run("cd " + path("out") + " && sha256sum -c *-masked*.sha256 | wc -l && ls | wc -l")
                    .output,
                "1\n4\n");
      run("tar xf " + bundle + " -C " + path("out"));
      folder = bundle.substr(0, bundle.size() - 7);
    } else {
      EXPECT_EQ(bundle, given);
      EXPECT_EQ(run(HOST " mask " + given).status, 0) << "again";
    }
    EXPECT_EQ(run("grep -ra S3cret " + folder.string()).output, "");
    EXPECT_TRUE(json::parse(read_file(folder / "manifest.json")).at("masked"));
    EXPECT_THAT(read_file(folder / "summary.txt"), HasSubstr("Secrets     masked afterwards"));
  }
}

TEST_F(Mask, WhatIsNoCollection) {
  write_file(path("made/sit-x/manifest.json"), "{}");
  const std::string tar = "cd " + path("made") + " && tar ";
  const std::pair<std::string, std::string> cases[] = {
      {"czf ../a.tar.gz -P " + path("made/sit-x/manifest.json"), "which leads out of it"},
      {"czf ../a.tar.gz -P sit-x/../../made/sit-x/manifest.json", "which leads out of it"},
      {"czf ../a.tar.gz -C sit-x manifest.json", "which leads out of it"},
      {"czf ../a.tar.gz sit-x; ln -s / l; tar czf ../a.tar.gz l", "\"l\", which is no file"},
      {"c sit-x/manifest.json | xz > ../x; head -c 100 ../x > ../a.tar.gz", ""},
      {"c sit-x/manifest.json > /dev/null; echo text > ../a.tar.gz", ""},
      {"czf ../a.tar.gz -T /dev/null", "it is empty"}};
  for (const auto& [make, why] : cases) {
    run(tar + make);
    const Ran ran = run(HOST " mask " + path("a.tar.gz"));
    EXPECT_EQ(ran.status, 3) << make << ran.output;
    EXPECT_THAT(ran.output,
                StartsWith("sit: " + path("a.tar.gz") + " is no archive of a collection: "));
    EXPECT_THAT(ran.output, EndsWith(why + "\n"));
    EXPECT_EQ(std::count(ran.output.begin(), ran.output.end(), '\n'), 1) << ran.output;
    EXPECT_EQ(run("find " + path("") + " -name '*-masked*'").output, "") << "nothing is left";
  }
  EXPECT_EQ(run(HOST " mask " + path("made")).output,
            "sit: " + path("made") + " is no collection: it has no manifest.json\n");
}

TEST_F(Mask, FullDiskKeepsTheFolderAndSaysSo) {
  if (!mount_small(path("out"), "3m")) GTEST_SKIP() << "needs a mount namespace";
  const Collected made = collect(
      "--format gz --only capture --capture '(echo password=S3cret; yes some text | head -c "
      "1800000) > left'");
  EXPECT_EQ(made.status, 1);
  EXPECT_EQ(made.printed, made.folder.string() + "\n") << "no archive is made";
  EXPECT_TRUE(fs::exists(made.folder / "NOT-MASKED.txt"));
  EXPECT_THAT(made.summary, HasSubstr("NOT ALL SECRETS ARE MASKED, do not send this"));
  EXPECT_FALSE(made.manifest.at("masked"));
  EXPECT_FALSE(made.manifest.at("complete"));
  EXPECT_EQ(run("find " + path("out") + " -name '*.masked'").output, "") << "nothing half made";
}

}  // namespace
}  // namespace test
